// Large inputs reach plug-ins as private mappings: the same bytes and
// terminator as a read file, writes that never reach the file, and a file
// truncated while mapped that reads as zeros and is refused when handed back
// instead of ending the process with SIGBUS.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "compiler_session.h"
#include "fatal_capture.h"
#include "files.h"
#include "host_services.h"
#include "input_mapping.h"

namespace {

using om::input::kMapThreshold;

// Bytes that differ from page to page and include zeros, so a page mapped at
// the wrong offset or a lost byte shows.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 4096) % 251);
  return bytes;
}

class InputMappingTest : public testing::Test {
 protected:
  ScopedSession session;
  HostServices* host = HostServiceTable();
  ScratchDir dir;
};

TEST_F(InputMappingTest, LoadFileGivesTheBytesAndATerminatorAtEverySize) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Below, at and above the threshold; whole pages (the terminator on a page
  // of its own) and a partial last page.
  for (size_t size : {kMapThreshold - 1, kMapThreshold, kMapThreshold + 1, kMapThreshold + page - 1,
                      4 * kMapThreshold, 4 * kMapThreshold + 123}) {
    SCOPED_TRACE(size);
    const std::string path = dir.File("input");
    const Bytes bytes = Pattern(size);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    char* buffer = nullptr;
    ASSERT_EQ(host->LoadFile(path.c_str(), &buffer), size);
    EXPECT_EQ(std::memcmp(buffer, bytes.data(), size), 0);
    EXPECT_EQ(buffer[size], 0);
    host->FreeFile(buffer);
  }
}

TEST_F(InputMappingTest, OnlyLargeFilesAreMapped) {
  const std::string path = dir.File("input");
  for (size_t size : {kMapThreshold - 1, kMapThreshold}) {
    ASSERT_TRUE(WriteFileBytes(path, Pattern(size)));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char* mapped = om::input::MapInputFile(fileno(file), size, path.c_str());
    std::fclose(file);
    std::string shortened;
    EXPECT_EQ(mapped != nullptr, size >= kMapThreshold) << size;
    EXPECT_EQ(om::input::UnmapInputFile(mapped, &shortened), mapped != nullptr);
    EXPECT_EQ(shortened, "");
  }
  // A buffer that was not mapped is not taken for one.
  char plain[16] = {};
  std::string shortened;
  EXPECT_FALSE(om::input::UnmapInputFile(plain, &shortened));
}

TEST_F(InputMappingTest, WritesToTheBufferNeverReachTheFile) {
  const std::string path = dir.File("input");
  const Bytes bytes = Pattern(kMapThreshold + 10);
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  char* buffer = nullptr;
  ASSERT_EQ(host->LoadFile(path.c_str(), &buffer), bytes.size());
  std::memset(buffer, 'x', bytes.size());
  host->FreeFile(buffer);
  Bytes after;
  ASSERT_TRUE(ReadFileBytes(path, &after));
  EXPECT_EQ(after, bytes);
}

// Another program truncates the file while a command reads it: the bytes
// that remain read as they are, the lost ones as zeros, and handing the
// buffer back refuses the file.
TEST_F(InputMappingTest, AFileTruncatedWhileMappedReadsAsZerosAndIsRefused) {
  const std::string path = dir.File("input");
  const size_t size = 3 * kMapThreshold + 5;
  const Bytes bytes = Pattern(size);
  for (size_t kept : {size_t{0}, size_t{5000}, 2 * kMapThreshold}) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    char* buffer = nullptr;
    ASSERT_EQ(host->LoadFile(path.c_str(), &buffer), size);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kept)), 0);
    size_t mismatches = 0;
    for (size_t i = 0; i < size; ++i) {
      const uint8_t expected = i < kept ? bytes[i] : 0;
      if (static_cast<uint8_t>(buffer[i]) != expected) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_FATAL([&] { host->FreeFile(buffer); },
                 "Could not open " + path + "\n       the file became shorter while it was read\n");
  }
  // Mappings are handed back in full even when refused: the next load of the
  // file, whole again, is accepted.
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  char* buffer = nullptr;
  ASSERT_EQ(host->LoadFile(path.c_str(), &buffer), size);
  EXPECT_EQ(std::memcmp(buffer, bytes.data(), size), 0);
  host->FreeFile(buffer);
}

// The guard takes only faults inside input mappings: a read past the end of
// any other mapped file still ends the process.
TEST(InputMappingDeathTest, OtherBusErrorsStillEndTheProcess) {
  ScratchDir dir;
  const std::string big = dir.File("big");
  const std::string small = dir.File("small");
  ASSERT_TRUE(WriteFileBytes(big, Pattern(kMapThreshold)));
  ASSERT_TRUE(WriteFileBytes(small, Pattern(16)));
  EXPECT_DEATH(
      {
        ScopedSession session;
        char* buffer = nullptr;
        HostServiceTable()->LoadFile(big.c_str(), &buffer);  // installs the guard
        FILE* file = std::fopen(small.c_str(), "rb");
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        auto* bytes =
            static_cast<volatile char*>(mmap(nullptr, 2 * page, PROT_READ, MAP_PRIVATE, fileno(file), 0));
        std::fprintf(stderr, "%d\n", bytes[page]);
      },
      "");
}

}  // namespace
