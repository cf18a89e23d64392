// The current working directory, read with a buffer that grows until the
// whole path fits.
#pragma once
#include <string>

namespace ORVA {

// The directory, or an empty string when it cannot be read.
std::string CurrentDirectory();

}  // namespace ORVA
