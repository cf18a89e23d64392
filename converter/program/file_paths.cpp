#include "file_paths.h"

#include <sys/stat.h>

namespace ORVA {

FileIdentity IdentityOf(const std::string& path) {
  struct stat info;
  FileIdentity identity;
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
  }
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastComponent(const std::string& path) { return path.substr(FolderOf(path).size()); }

}  // namespace ORVA
