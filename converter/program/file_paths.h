// Paths as the program handles them, and the identity of a file on disk
// (device and inode), which tells when two names reach one file.
#pragma once
#include <sys/types.h>

#include <string>

namespace ORVA {

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// The identity of the regular file at `path`; none (exists false) otherwise.
FileIdentity IdentityOf(const std::string& path);

bool SameFile(const FileIdentity& a, const FileIdentity& b);

bool IsAbsolute(const std::string& path);

// The folder part of a path, with its final '/', or empty.
std::string FolderOf(const std::string& path);

// The path without its folder part.
std::string LastComponent(const std::string& path);

}  // namespace ORVA
