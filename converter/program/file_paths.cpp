/*
 * Splits a path at its last '/': "m/x.dpm" gives the folder "m/" and the name "x.dpm". Only a
 * leading '/' makes a path absolute.
 */
#include "file_paths.h"

namespace ORVA {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastComponent(const std::string& path) { return path.substr(FolderOf(path).size()); }

}  // namespace ORVA
