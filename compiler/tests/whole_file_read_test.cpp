// Reading a whole file, in one piece or in two halves at once: every byte in
// its place, and a file that became shorter or cannot be read is reported.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files.h"
#include "whole_file_read.h"

namespace {

// Bytes that differ from place to place, so a half read to the wrong place shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 1;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(WholeFileRead, EveryByteInItsPlace) {
  ScratchDir scratch;
  // Below and above the size that is read in two halves, odd sizes included.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4097}, (size_t{8} << 20) - 1, (size_t{8} << 20) + 3}) {
    const std::string path = scratch.File("file.bin");
    const std::string bytes = Pattern(size);
    ASSERT_TRUE(WriteFileText(path, bytes));
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<char> read(size + 1);
    int error = -1;
    EXPECT_EQ(ReadWholeFile(fd, read.data(), size, &error), size) << size;
    EXPECT_EQ(error, 0) << size;
    EXPECT_TRUE(std::string(read.data(), size) == bytes) << size;
    close(fd);
  }
}

TEST(WholeFileRead, AShorterFileAndAFailedReadAreReported) {
  ScratchDir scratch;
  const std::string path = scratch.File("short.bin");
  const size_t size = size_t{9} << 20;
  ASSERT_TRUE(WriteFileText(path, Pattern(size)));
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Asked for more than the file holds (as when it shrank after its size was
  // taken): both halves stop at its end.
  std::vector<char> read(2 * size);
  int error = -1;
  EXPECT_EQ(ReadWholeFile(fd, read.data(), 2 * size, &error), size);
  EXPECT_EQ(error, 0);
  close(fd);
  for (const size_t asked : {size_t{100}, size}) {
    EXPECT_EQ(ReadWholeFile(fd, read.data(), asked, &error), 0u);
    EXPECT_EQ(error, EBADF);
  }
}

}  // namespace
