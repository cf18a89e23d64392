// Where a tool writes its output file. An output that is one of the tool's
// inputs is refused: the same file is found by device and inode, however its
// path is spelt (./box.dpm, a hard link, a symbolic link). Missing folders
// above the output are made, and made folders are removed again (when still
// empty) unless the run keeps them, so a failed run leaves nothing behind.
#pragma once
#include <string>
#include <vector>

namespace om::tools {

// True when both paths name one existing file.
bool IsSameFile(const std::string& a, const std::string& b);

class OutputFolders {
 public:
  OutputFolders() = default;
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;
  ~OutputFolders();  // removes the folders it made unless Keep() was called

  // Makes every missing folder above path (the folder part of a file path).
  // False with "could not create the folder <folder>: <reason>" in *error,
  // naming the folder that failed and the system's reason.
  bool MakeFor(const std::string& path, std::string* error);
  // Makes folder itself and every missing folder above it.
  bool Make(const std::string& folder, std::string* error);
  // The run succeeded: the folders stay.
  void Keep() { keep_ = true; }

 private:
  std::vector<std::string> made_;
  bool keep_ = false;
};

}  // namespace om::tools
