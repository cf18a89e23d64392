// Encodes an image as an 8-bit RGB PNG through libpng. The same pixels
// always give the same bytes: no time stamp or other varying chunk, fixed
// compression settings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "contact_sheet.h"

namespace om::preview {

// False with libpng's message when encoding failed.
bool EncodePng(const Image& image, std::vector<uint8_t>* png, std::string* error);

}  // namespace om::preview
