// OutputFolders: missing folders above an output are made and taken away
// again unless kept, and a folder that cannot be made is named with the
// system's reason for that folder.
#include "orl_output_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(OutputFoldersTest, MadeFoldersGoUnlessKept) {
  ScratchDir scratch;
  std::string failed, error;
  {
    OXP::OutputFolders folders;
    ASSERT_TRUE(folders.MakeFoldersAbove(scratch.File("a/b//c/x.omdl"), &failed, &error)) << error;
    EXPECT_TRUE(IsFolder(scratch.File("a/b/c")));
    // A folder someone else filled meanwhile stays, and so do those above it.
    ASSERT_TRUE(WriteFileText(scratch.File("a/b/other.txt"), "not ours"));
  }
  EXPECT_FALSE(IsFolder(scratch.File("a/b/c")));
  EXPECT_TRUE(FileExists(scratch.File("a/b/other.txt")));

  OXP::OutputFolders kept;
  ASSERT_TRUE(kept.MakeFolder(scratch.File("d/e/"), &failed, &error)) << error;
  kept.Keep();
  kept.RemoveMade();
  EXPECT_TRUE(IsFolder(scratch.File("d/e")));

  // Existing folders, "." and ".." are passed through; a bare file name needs none.
  OXP::OutputFolders none;
  EXPECT_TRUE(none.MakeFoldersAbove(scratch.File("./d/../d/x.omdl"), &failed, &error)) << error;
  EXPECT_TRUE(none.MakeFoldersAbove("x.omdl", &failed, &error)) << error;
  EXPECT_TRUE(none.MakeFoldersAbove("/x.omdl", &failed, &error)) << error;
}

TEST(OutputFoldersTest, TheFolderThatFailsIsNamedWithItsReason) {
  ScratchDir scratch;
  ASSERT_TRUE(WriteFileText(scratch.File("plain"), "a file"));
  ASSERT_EQ(symlink("nowhere", scratch.File("dangling").c_str()), 0);
  ASSERT_EQ(mkdir(scratch.File("locked").c_str(), 0555), 0);
  struct Case {
    const char* file;
    const char* failed;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"plain/x.omdl", "plain", "Not a directory"},
      {"dangling/sub/x.omdl", "dangling", "No such file or directory"},
  };
  // Permissions do not stop the superuser.
  if (geteuid() != 0) cases.push_back({"locked/sub/deeper/x.omdl", "locked/sub", "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OXP::OutputFolders folders;
    std::string failed, error;
    EXPECT_FALSE(folders.MakeFoldersAbove(scratch.File(c.file), &failed, &error));
    EXPECT_EQ(failed, scratch.File(c.failed));
    EXPECT_EQ(error, c.reason);
  }
  // A failure after folders were made: they are removed with the object.
  {
    OXP::OutputFolders folders;
    std::string failed, error;
    ASSERT_TRUE(folders.MakeFolder(scratch.File("new"), &failed, &error));
    ASSERT_TRUE(WriteFileText(scratch.File("new/plain"), "a file"));
    EXPECT_FALSE(folders.MakeFoldersAbove(scratch.File("new/plain/x.omdl"), &failed, &error));
    EXPECT_EQ(failed, scratch.File("new/plain"));
    std::remove(scratch.File("new/plain").c_str());
  }
  EXPECT_FALSE(IsFolder(scratch.File("new")));
  chmod(scratch.File("locked").c_str(), 0755);
}

}  // namespace
