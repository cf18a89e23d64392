// OutputFile: the target changes only on a successful commit, and no
// temporary file is left behind either way.
#include "orl_output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"

namespace {

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

TEST(OutputFileTest, CommitReplacesTheTargetAndDiscardKeepsTheOldBytes) {
  ScratchDir scratch;
  const std::string target = scratch.File("model.dpm");
  ASSERT_TRUE(WriteFileText(target, "old"));

  {
    OXP::OutputFile abandoned(target);
    std::string error;
    ASSERT_TRUE(abandoned.Open(&error)) << error;
    ASSERT_TRUE(abandoned.Write("new bytes", 9));
  }  // destroyed without Commit
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(FolderEntries(scratch.path()), std::vector<std::string>{"model.dpm"});

  OXP::OutputFile committed(target);
  std::string error;
  ASSERT_TRUE(committed.Open(&error)) << error;
  ASSERT_TRUE(committed.Write("new bytes", 9));
  ASSERT_TRUE(committed.Commit(&error)) << error;
  EXPECT_EQ(ReadText(target), "new bytes");
  EXPECT_EQ(FolderEntries(scratch.path()), std::vector<std::string>{"model.dpm"});
}

TEST(OutputFileTest, FailuresReportTheSystemReasonAndLeaveNothing) {
  ScratchDir scratch;
  std::string error;
  EXPECT_FALSE(OXP::WriteFileAtomically(scratch.File("missing/folder/x.dpm"), "x", 1, &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(OXP::WriteFileAtomically(scratch.path(), "x", 1, &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(FolderEntries(scratch.path()).empty());

  // A device is written directly; a full one fails at the flush at the latest.
  std::vector<char> block(1 << 16, 'x');
  EXPECT_FALSE(OXP::WriteFileAtomically("/dev/full", block.data(), block.size(), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_TRUE(OXP::WriteFileAtomically("/dev/null", block.data(), block.size(), &error)) << error;
}

}  // namespace
