// Frame labels on the contact sheet, drawn with a small public-domain bitmap
// font (stb_easy_font): about 6 pixels per character, 7 pixels high.
#pragma once
#include <cstdint>
#include <string>

#include "contact_sheet.h"

namespace om::preview {

// Draws text with its top left at (x, y), clipped to x < clipRight and
// y < clipBottom; characters that do not fit whole are left out.
void DrawLabel(const std::string& text, int x, int y, int clipRight, int clipBottom, const uint8_t colour[3],
               Image* image);

}  // namespace om::preview
