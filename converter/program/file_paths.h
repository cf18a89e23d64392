// Paths as the program handles them: absolute or relative, the folder part
// and the file name. Which file a path reaches is OXP::IdentifyPath's job
// (orl_path_identity.h).
#pragma once
#include <string>

namespace ORVA {

bool IsAbsolute(const std::string& path);

// The folder part of a path, with its final '/', or empty.
std::string FolderOf(const std::string& path);

// The path without its folder part.
std::string LastComponent(const std::string& path);

}  // namespace ORVA
