// orlCFSFileSystem against a scratch directory: the idassets fallback for
// reading only, directory creation on CreateFile, sizes measured once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files.h"
#include "orl_file_system.h"

using namespace OXP;

namespace {

class OrlFileSystemTest : public testing::Test {
 protected:
  // The root ends in '/' because names are appended to it directly; idassets is created up front
  // so the fallback tests can place files there.
  OrlFileSystemTest() : fs_((scratch_.path() + "/").c_str()) {
    std::filesystem::create_directory(scratch_.File("idassets"));
  }
  // Sizes the text from GetSize and expects one Read to deliver all of it, so a short read fails
  // the test rather than returning fewer characters.
  std::string ReadAll(orlFileStream* stream) {
    std::string text(stream->GetSize(), '\0');
    EXPECT_EQ(stream->Read(text.data(), stream->GetSize()), stream->GetSize());
    return text;
  }
  ScratchDir scratch_;
  orlCFSFileSystem fs_;
};

// When the same name exists under both the root and idassets, OpenFile returns the root's copy.
TEST_F(OrlFileSystemTest, ReadingFallsBackToIdassetsAndTheRootWins) {
  ASSERT_TRUE(WriteFileText(scratch_.File("idassets/only.omdl"), "fallback"));
  ASSERT_TRUE(WriteFileText(scratch_.File("idassets/both.omdl"), "fallback"));
  ASSERT_TRUE(WriteFileText(scratch_.File("both.omdl"), "root"));

  std::unique_ptr<orlFileStream> only(fs_.OpenFile("only.omdl", false));
  ASSERT_TRUE(only);
  EXPECT_EQ(only->GetSize(), 8u);
  EXPECT_EQ(ReadAll(only.get()), "fallback");
  std::unique_ptr<orlFileStream> both(fs_.OpenFile("both.omdl", false));
  ASSERT_TRUE(both);
  EXPECT_EQ(ReadAll(both.get()), "root");
  EXPECT_TRUE(fs_.FileExists("only.omdl"));
  EXPECT_FALSE(fs_.FileExists("missing.omdl"));
  EXPECT_EQ(fs_.OpenFile("missing.omdl", false), nullptr);
  EXPECT_EQ(fs_.OpenFile("", false), nullptr);  // the root itself is a directory
}

// With update set, a missing file yields null and is created in neither place. An existing
// fallback file is changed in place under idassets: seeking to 2 and writing "XY" turns "abcd"
// into "abXY".
TEST_F(OrlFileSystemTest, OpeningForUpdateNeverCreatesAFile) {
  EXPECT_EQ(fs_.OpenFile("new.dpm", true), nullptr);
  EXPECT_FALSE(FileExists(scratch_.File("new.dpm")));
  EXPECT_FALSE(FileExists(scratch_.File("idassets/new.dpm")));
  // An existing file opens for update, also through the fallback.
  ASSERT_TRUE(WriteFileText(scratch_.File("idassets/model.dpm"), "abcd"));
  std::unique_ptr<orlFileStream> stream(fs_.OpenFile("model.dpm", true));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Seek(2), 0);
  EXPECT_EQ(stream->Write("XY", 2), 2u);
  EXPECT_EQ(stream->GetSize(), 4u);
  stream.reset();
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(scratch_.File("idassets/model.dpm"), &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abXY");
}

// GetSize keeps the size measured when the stream opened: 0 here, even after 8 bytes are written.
// The later Seek(0) and Skip(2) move the position from 4 to 6, and the final file reads
// "HEADer--".
TEST_F(OrlFileSystemTest, CreateFileMakesNestedDirectoriesAndStartsAtSizeZero) {
  std::unique_ptr<orlFileStream> stream(fs_.CreateFile("out/models/player.dpm"));
  ASSERT_TRUE(stream);
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.File("out/models")));
  EXPECT_EQ(stream->Write("header--", 8), 8u);
  EXPECT_EQ(stream->Tell(), 8u);
  EXPECT_EQ(stream->GetSize(), 0u);  // not followed after writing
  EXPECT_EQ(stream->Seek(0), 0);
  EXPECT_EQ(stream->Write("HEAD", 4), 4u);
  EXPECT_EQ(stream->Skip(2), 0);
  EXPECT_EQ(stream->Tell(), 6u);
  EXPECT_TRUE(stream->IsValid());
  stream->Hint(123);
  stream.reset();
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(scratch_.File("out/models/player.dpm"), &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "HEADer--");
  // Created files are truncated; there is no idassets fallback for creating.
  ASSERT_TRUE(WriteFileText(scratch_.File("idassets/side.qc"), "old"));
  // CreateFile always targets the root, so idassets/side.qc keeps its 3 bytes.
  std::unique_ptr<orlFileStream> side(fs_.CreateFile("side.qc"));
  ASSERT_TRUE(side);
  side.reset();
  EXPECT_TRUE(FileExists(scratch_.File("side.qc")));
  ASSERT_TRUE(ReadFileBytes(scratch_.File("idassets/side.qc"), &bytes));
  EXPECT_EQ(bytes.size(), 3u);
}

TEST_F(OrlFileSystemTest, CreateFileWithALeadingSeparatorOrNoDirectoryPart) {
  std::unique_ptr<orlFileStream> plain(fs_.CreateFile("plain.qh"));
  ASSERT_TRUE(plain);
  // With the root ending in '/', a leading separator only retries the root.
  std::unique_ptr<orlFileStream> leading(fs_.CreateFile("/lead/x.qh"));
  ASSERT_TRUE(leading);
  EXPECT_TRUE(FileExists(scratch_.File("lead/x.qh")));
  // A directory in the way of the file name: no stream.
  std::filesystem::create_directory(scratch_.File("taken"));
  EXPECT_EQ(fs_.CreateFile("taken"), nullptr);
}

// Seek and Skip return 0 on success and nonzero on failure; Read and Write return the byte count
// actually moved.
TEST_F(OrlFileSystemTest, ReadsAndSeeksReportWhatTheFileAllows) {
  ASSERT_TRUE(WriteFileText(scratch_.File("short.bin"), "12345"));
  std::unique_ptr<orlFileStream> stream(fs_.OpenFile("short.bin", false));
  ASSERT_TRUE(stream);
  char buffer[16];
  EXPECT_EQ(stream->Read(buffer, sizeof buffer), 5u);  // a short count, no error
  EXPECT_EQ(stream->Seek(1), 0);
  EXPECT_EQ(stream->Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "23");
  EXPECT_EQ(stream->Write("z", 1), 0u);  // opened for reading only
  EXPECT_NE(stream->Skip(-100), 0);       // before the start
}

// Counts the entries of /proc/self/fd. Only the difference between two calls is compared, so
// descriptors that stay open for the whole test cancel out.
size_t OpenDescriptors() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Fifty rounds of a hit and a miss each, so one descriptor leaked per FileExists call would show
// up as a difference of at least 50.
TEST_F(OrlFileSystemTest, FileExistsLeavesNoFileOpen) {
  ASSERT_TRUE(WriteFileText(scratch_.File("present.omdl"), "x"));
  size_t before = OpenDescriptors();
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(fs_.FileExists("present.omdl"));
    EXPECT_FALSE(fs_.FileExists("absent.omdl"));
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Root "<dir>/prefix-" plus "model.omdl" resolves to prefix-model.omdl. A null root gives an empty
// root of length 0.
TEST(OrlFileSystemRoot, TheRootIsPrependedWithoutASeparator) {
  ScratchDir scratch;
  ASSERT_TRUE(WriteFileText(scratch.File("prefix-model.omdl"), "data"));
  orlCFSFileSystem fs((scratch.path() + "/prefix-").c_str());
  EXPECT_TRUE(fs.FileExists("model.omdl"));
  orlCFSFileSystem noRoot(nullptr);
  EXPECT_EQ(noRoot.Root().Length(), 0u);
}

}  // namespace
