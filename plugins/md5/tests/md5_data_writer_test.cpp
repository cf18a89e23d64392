// The block writer of the MD5 imports: the bytes the one-value services
// would write, in order across block boundaries and string references, and
// nothing sent to the host while an exception unwinds the writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "md5_data_writer.h"

namespace {

// A host that records what reaches the data: raw blocks, and string
// references as the 4-byte marker 0xEE.
std::vector<uint8_t> g_written;
int g_blockCalls = 0;

void RecordBytes(DataBuffer*, const void* source, uint32_t count) {
  ++g_blockCalls;
  const uint8_t* bytes = static_cast<const uint8_t*>(source);
  g_written.insert(g_written.end(), bytes, bytes + count);
}

void RecordStringRef(DataBuffer*, const StringEntry*) { g_written.insert(g_written.end(), 4, 0xEE); }

HostServices RecordingHost() {
  HostServices host{};
  host.WriteBytes = RecordBytes;
  host.WriteOptionalStringRef = RecordStringRef;
  return host;
}

TEST(Md5DataWriter, WritesBigEndianValuesInOrderAcrossBlocks) {
  g_written.clear();
  HostServices host = RecordingHost();
  DataBuffer data{};
  std::vector<uint8_t> expected;
  {
    Md5DataWriter writer(&host, &data);
    // 1500 values (6000 bytes) cross the 4096-byte block; a string
    // reference in the middle must land between its neighbours.
    for (int i = 0; i < 1500; ++i) {
      if (i == 700) {
        writer.OptionalStringRef(nullptr);
        expected.insert(expected.end(), 4, 0xEE);
      }
      if (i % 2) {
        writer.Float(-2.5f);  // 0xC0200000
        expected.insert(expected.end(), {0xC0, 0x20, 0x00, 0x00});
      } else {
        writer.Int32(0x01020304 + i);
        const uint32_t v = 0x01020304u + static_cast<uint32_t>(i);
        expected.insert(expected.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                         static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
      }
    }
  }
  EXPECT_EQ(g_written, expected);
}

TEST(Md5DataWriter, NothingIsSentWhileAnExceptionUnwinds) {
  g_written.clear();
  g_blockCalls = 0;
  HostServices host = RecordingHost();
  DataBuffer data{};
  EXPECT_THROW(
      {
        Md5DataWriter writer(&host, &data);
        writer.Int32(7);
        throw std::runtime_error("abandoned import");
      },
      std::runtime_error);
  EXPECT_EQ(g_blockCalls, 0);
  EXPECT_TRUE(g_written.empty());
}

}  // namespace
