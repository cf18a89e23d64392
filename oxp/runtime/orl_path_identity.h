// Which file a path names, for telling whether two outputs, or an output and
// an input, are one file however their paths are spelt. A path whose file
// exists is that file's device and inode (so hard links are one file too);
// otherwise it is the absolute path the name would be created at: the working
// directory in front of a relative path, symbolic links followed as far as
// they lead, "." and ".." taken out. Folders that do not exist yet count as
// plain names, as the run would make them.
#pragma once
#include <sys/types.h>

#include <string>

namespace OXP {

struct PathIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;  // the absolute path the name leads to
};

// The absolute path a name leads to, following symbolic links (at most 40)
// through the parts that exist and reading the rest literally.
std::string ResolvedPath(const std::string& path);

PathIdentity IdentifyPath(const std::string& path);

// True when both name the same file: the same device and inode when both
// exist, else the same resolved path.
bool SameFile(const PathIdentity& a, const PathIdentity& b);

// True when the identity is the existing file with this device and inode.
bool IsFile(const PathIdentity& identity, dev_t device, ino_t inode);

}  // namespace OXP
