#include "orl_output_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "orl_pending_removals.h"

namespace OXP {

OutputFolders::~OutputFolders() { RemoveMade(); }

bool OutputFolders::MakeFolder(const std::string& folder, std::string* failedFolder, std::string* error) {
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string prefix = folder.substr(0, end);
    // A doubled or trailing separator repeats the prefix before it.
    if (!prefix.empty() && prefix.back() != '/') {
      int reason = 0;
      {
        RemovalSignalsHeld held;  // a folder made exists only with its pending removal
        if (mkdir(prefix.c_str(), 0777) == 0) {
          const int removal = AddPendingRemoval(prefix, RemovalKind::kFolder);
          made_.push_back(Made{prefix, removal});
        } else {
          reason = errno;
        }
      }
      if (reason != 0) {
        // The name is taken: fine when it is a folder (or a link to one).
        struct stat info;
        if (stat(prefix.c_str(), &info) == 0)
          reason = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        else if (reason == EEXIST)
          reason = errno;  // a link to nothing
      }
      if (reason != 0) {
        *failedFolder = prefix;
        *error = std::strerror(reason);
        return false;
      }
    }
    if (end == std::string::npos) return true;
  }
}

bool OutputFolders::MakeFoldersAbove(const std::string& file, std::string* failedFolder, std::string* error) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  return MakeFolder(file.substr(0, slash), failedFolder, error);
}

void OutputFolders::Keep() {
  for (const Made& made : made_) CancelPendingRemoval(made.removal);
  made_.clear();
}

void OutputFolders::RemoveMade() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    RemovalSignalsHeld held;
    rmdir(it->path.c_str());
    CancelPendingRemoval(it->removal);
  }
  made_.clear();
}

}  // namespace OXP
