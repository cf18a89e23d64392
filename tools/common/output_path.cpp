/*
 * Compares files by device and inode, and makes missing output folders one path prefix at a time,
 * recording each one made so the destructor can remove them again.
 */
#include "output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace om::tools {

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  // A path that cannot be stat'ed, such as an output not yet written, never counts as the same
  // file.
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFolders::~OutputFolders() {
  if (keep_) return;
  // Reverse order removes inner folders before their parents; rmdir fails on a folder that is not
  // empty, which leaves that folder in place.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) rmdir(it->c_str());
}

bool OutputFolders::MakeFor(const std::string& path, std::string* error) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;  // the working folder or the root
  return Make(path.substr(0, slash), error);
}

bool OutputFolders::Make(const std::string& folder, std::string* error) {
  // Each prefix ending before a '/', then the whole folder; "a//b" and a
  // trailing '/' give empty or repeated prefixes, which exist already.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    // Starting the search at 1 skips a leading slash: "/a/b" gives "/a", then "/a/b" once end is
    // npos.
    const std::string prefix = folder.substr(0, end);
    struct stat info;
    if (stat(prefix.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        *error = "could not create the folder " + folder + ": " + prefix + " is not a folder";
        return false;
      }
    } else if (mkdir(prefix.c_str(), 0777) == 0) {
      // Only folders this call created are recorded, so the destructor never removes one that
      // existed before the run.
      made_.push_back(prefix);
    } else if (errno != EEXIST) {
      *error = "could not create the folder " + prefix + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

}  // namespace om::tools
