// The folders a run makes for its outputs. Each missing folder above an
// output is made one level at a time and remembered (and registered as a
// pending removal, so an interrupted run takes it away again). Keep() makes
// them the run's for good; otherwise they are removed, deepest first and only
// while empty, by RemoveMade() or the destructor. A folder that cannot be made
// is named with the system's reason for it: for "locked/sub/x.dpm" in a
// read-only folder "locked", the folder "locked/sub" and "Permission denied".
#pragma once
#include <string>
#include <vector>

namespace OXP {

class OutputFolders {
 public:
  OutputFolders() = default;
  ~OutputFolders();  // removes the folders made, unless kept
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;

  // Makes the folder and every missing folder above it. False when one cannot
  // be made or is not a folder: *failedFolder is that one (the leading part of
  // folder up to it) and *error the system's reason.
  bool MakeFolder(const std::string& folder, std::string* failedFolder, std::string* error);

  // Makes the folders above a file ("a" and "a/b" for "a/b/c.omdl").
  bool MakeFoldersAbove(const std::string& file, std::string* failedFolder, std::string* error);

  // The folders made so far stay; later ones are remembered again.
  void Keep();

  // Removes the folders made so far that are empty, deepest first.
  void RemoveMade();

 private:
  struct Made {
    std::string path;
    int removal;  // pending-removal ticket
  };
  std::vector<Made> made_;
};

}  // namespace OXP
