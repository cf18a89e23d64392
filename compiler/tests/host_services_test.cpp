// Byte encodings of the write services, the checks of the read services and
// LoadFile, through the table plug-ins receive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "compiler_session.h"
#include "fatal_capture.h"
#include "files.h"
#include "host_services.h"
#include "project_model.h"

namespace {

// Each test gets a fresh project whose strings 0 and 1 are TableOfContents and Hints, with Obj
// interned through the table as string 2 and made a resource.
class HostServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllProjects();
    project = StartProject();
    object = host->CreateResource(host->InternString("Obj"));
  }
  void TearDown() override { ReleaseAllProjects(); }
  Bytes Data() const { return Bytes(object->data.bytes, object->data.bytes + object->data.size); }

  ScopedSession session;
  HostServices* host = HostServiceTable();
  MediaProject* project = nullptr;
  MediaObject* object = nullptr;
};

TEST_F(HostServicesTest, WritesAreBigEndian) {
  DataBuffer* data = &object->data;
  host->WriteInt16(data, -2);
  host->WriteUInt16(data, 65534);
  host->WriteInt32(data, 0x01020304);
  host->WriteInt32(data, -1);
  host->WriteFloat(data, 1.0f);
  host->WriteOptionalStringRef(data, nullptr);
  host->WriteOptionalStringRef(data, project->strings);  // index 0
  host->WriteStringRef(data, project->hintsType);       // index 1
  const uint8_t raw[3] = {9, 8, 7};
  host->WriteBytes(data, raw, 3);
  host->WriteBytes(data, raw, 0);
  // -2 and 65534 both give FF FE; 1.0f gives 3F 80 00 00; a null optional reference writes 0 and
  // the optional reference to string 0 writes 1, its index plus one, while the plain reference to
  // string 1 writes 1 as it is; the empty WriteBytes adds nothing.
  const Bytes expected = {0xFF, 0xFE, 0xFF, 0xFE, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x80, 0, 0,
                          0,    0,    0,    0,    0, 0, 0, 1, 0,    0,    0,    1,    9,    8,    7};
  EXPECT_EQ(Data(), expected);
}

TEST_F(HostServicesTest, BuffersGrowWithoutLosingBytes) {
  // 400000 bytes read back in order show that no growth step lost or moved a byte; the cursor then
  // ends empty.
  for (int32_t i = 0; i < 100000; ++i) host->WriteInt32(&object->data, i);
  ASSERT_EQ(object->data.size, 400000u);
  ReadCursor cursor;
  host->GetObjectData(object, &cursor);
  for (int32_t i = 0; i < 100000; ++i) ASSERT_EQ(host->ReadInt32(&cursor), i);
  EXPECT_EQ(cursor.remaining, 0u);
}

// Past a few hundred kilobytes a buffer moves to larger blocks of another
// kind; single values, small pieces and one jump of megabytes all keep
// every byte written before them.
TEST_F(HostServicesTest, BuffersGrowingToMegabytesKeepEveryByte) {
  Bytes expected;
  Bytes piece;
  // Each byte derives from its offset in the whole buffer, (offset × 7 + 3) mod 256, so a byte in
  // the wrong place shows.
  auto writeBytes = [&](size_t count) {
    piece.resize(count);
    for (size_t i = 0; i < count; ++i) piece[i] = static_cast<uint8_t>((expected.size() + i) * 7 + 3);
    host->WriteBytes(&object->data, piece.data(), static_cast<uint32_t>(count));
    expected.insert(expected.end(), piece.begin(), piece.end());
  };
  for (int32_t i = 0; i < 200000; ++i) {  // 800,000 bytes a value at a time
    host->WriteInt32(&object->data, i);
    const uint8_t be[4] = {static_cast<uint8_t>(i >> 24), static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                           static_cast<uint8_t>(i)};
    expected.insert(expected.end(), be, be + 4);
  }
  // 1 and 4093 leave the total at 804094, off any 4-byte or page boundary, before the big piece;
  // the end is 4249823 bytes.
  writeBytes(1);
  writeBytes(4093);
  writeBytes(3 << 20);  // one piece larger than a huge page
  writeBytes(300001);
  ASSERT_EQ(object->data.size, expected.size());
  EXPECT_TRUE(Data() == expected);
}

TEST_F(HostServicesTest, BufferPassing4GiBIsOutOfMemory) {
  // Only the size matters for the check, which happens before any reallocation.
  DataBuffer huge = {nullptr, UINT32_MAX - 2};
  EXPECT_FATAL([&] { host->WriteInt32(&huge, 1); }, "Out of memory\n");
  EXPECT_FATAL([&] { host->WriteBytes(&huge, "abcd", 4); }, "Out of memory\n");
}

TEST_F(HostServicesTest, ReadsCheckWhatRemains) {
  ReadCursor cursor;
  host->GetObjectData(object, &cursor);
  EXPECT_EQ(cursor.position, nullptr);
  EXPECT_EQ(cursor.remaining, 0u);
  // An object that was never written gives a null position and nothing remaining, so even the
  // first read overflows.
  EXPECT_FATAL([&] { host->ReadInt32(&cursor); }, "Read overflow\n");

  const uint8_t three[3] = {0xFF, 0xFE, 0x12};
  cursor = {three, 3};
  // FF FE reads as -2 and leaves one of the three bytes, too few for a second Int16.
  EXPECT_EQ(host->ReadInt16(&cursor), -2);
  EXPECT_EQ(cursor.remaining, 1u);
  EXPECT_FATAL([&] { host->ReadInt16(&cursor); }, "Read overflow\n");
  cursor = {three, 3};
  EXPECT_EQ(host->ReadUInt16(&cursor), 65534);
  EXPECT_FATAL([&] { host->ReadUInt16(&cursor); }, "Read overflow\n");
  cursor = {three, 3};
  EXPECT_FATAL([&] { host->ReadFloat(&cursor); }, "Read overflow\n");

  const uint8_t values[] = {0x3F, 0x80, 0, 0, 0x80, 0, 0, 0};
  cursor = {values, sizeof values};
  EXPECT_EQ(host->ReadFloat(&cursor), 1.0f);
  // Reads advance the cursor: 3F 80 00 00 is 1.0f and the next four bytes, 80 00 00 00, are
  // INT32_MIN.
  EXPECT_EQ(host->ReadInt32(&cursor), INT32_MIN);
}

TEST_F(HostServicesTest, StringReferencesAreRangeChecked) {
  // The project holds TableOfContents, Hints and Obj: indices 0 to 2.
  const uint8_t refs[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  ReadCursor cursor = {refs, sizeof refs};
  EXPECT_EQ(host->ReadOptionalStringRef(&cursor), nullptr);
  EXPECT_EQ(host->ReadOptionalStringRef(&cursor), project->strings);
  EXPECT_STREQ(host->ReadStringRef(&cursor)->text, "Obj");
  EXPECT_FATAL([&] { host->ReadStringRef(&cursor); }, "Invalid string index parsed\n");

  // Each value is out of range under either reading: 4 as an optional reference is index 3, and
  // the other two lie far above the string count.
  const uint8_t bad[][4] = {{0, 0, 0, 4}, {0x80, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}};
  for (const auto& value : bad) {
    // Reset before each read so both readings start at the same four bytes.
    cursor = {value, 4};
    EXPECT_FATAL([&] { host->ReadOptionalStringRef(&cursor); }, "Invalid string index parsed\n");
    cursor = {value, 4};
    EXPECT_FATAL([&] { host->ReadStringRef(&cursor); }, "Invalid string index parsed\n");
  }
}

TEST_F(HostServicesTest, FindServicesUseTheCurrentPool) {
  MediaObject* child = host->CreateChildObject(object, host->InternString("Kid"));
  // Both searches match type text with no owner filter; Obj is no child's type and Unseen was
  // never interned, so those give null.
  EXPECT_EQ(host->FindResource(project, "Obj", nullptr), object);
  EXPECT_EQ(host->FindChildObject(object, "Kid", nullptr), child);
  EXPECT_EQ(host->FindResource(project, "Unseen", nullptr), nullptr);
  EXPECT_EQ(host->FindChildObject(object, "Obj", nullptr), nullptr);
  // FindString gives back the entry InternString made for Kid, the one stored as the child's type.
  EXPECT_EQ(host->FindString("Kid"), child->type);
}

TEST_F(HostServicesTest, LoadFile) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileText(dir.File("empty"), ""));
  ASSERT_TRUE(WriteFileBytes(dir.File("data"), Bytes{'a', 0, 'b'}));
  char* buffer = nullptr;
  // An empty file gives size 0 and still a buffer holding the zero terminator.
  EXPECT_EQ(host->LoadFile(dir.File("empty").c_str(), &buffer), 0u);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[0], 0);
  host->FreeFile(buffer);
  EXPECT_EQ(host->LoadFile(dir.File("data").c_str(), &buffer), 3u);
  // Comparing four bytes covers the embedded zero and the terminator LoadFile adds after the third
  // byte.
  EXPECT_EQ(std::memcmp(buffer, "a\0b\0", 4), 0);
  host->FreeFile(buffer);

  const std::string missing = dir.File("missing");
  // A missing file ends the run with the path on the first line and the system's reason indented
  // below it, exit status 1.
  EXPECT_FATAL([&] { host->LoadFile(missing.c_str(), &buffer); },
               "Could not open " + missing + "\n       No such file or directory\n");
  // A relative path is looked up in the working directory, which the message names.
  EXPECT_FATAL([&] { host->LoadFile("no-such-folder/model.psk", &buffer); },
               "Could not open no-such-folder/model.psk\n       No such file or directory\n"
               "       relative paths are read from " + std::filesystem::current_path().string() + "\n");
  EXPECT_FATAL([&] { host->LoadFile(dir.path().c_str(), &buffer); },
               "Could not open " + dir.path() + "\n       Is a directory\n");
}

// Large files (4 MiB and more) go to a buffer of their own: every size gets
// every byte in place and the terminator after the last one.
TEST_F(HostServicesTest, LoadFileGivesEveryByteAndTheTerminatorAtEverySize) {
  ScratchDir dir;
  const size_t mebibyte = size_t{1} << 20;
  // Sizes just below, at and above the 4 MiB point, one above it that is not page-aligned, plus a
  // one-byte file.
  for (size_t size : {size_t{1}, 4 * mebibyte - 1, 4 * mebibyte, 6 * mebibyte - 1, 6 * mebibyte + 123}) {
    SCOPED_TRACE(size);
    // Bytes that differ from page to page and include zeros, so a lost or moved page shows.
    Bytes bytes(size);
    // Adding i / 4096 shifts the pattern on each 4096-byte page, and the values run from 0 to 250,
    // so zeros appear.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 4096) % 251);
    ASSERT_TRUE(WriteFileBytes(dir.File("input"), bytes));
    char* buffer = nullptr;
    ASSERT_EQ(host->LoadFile(dir.File("input").c_str(), &buffer), size);
    EXPECT_EQ(std::memcmp(buffer, bytes.data(), size), 0);
    EXPECT_EQ(buffer[size], 0);
    host->FreeFile(buffer);
  }
}

TEST(HostServiceTable, SlotsHoldTheServices) {
  ScopedSession session;
  HostServices* host = HostServiceTable();
  // The pool member must follow 23 pointer-sized slots, so adding, dropping or moving a service
  // slot changes the table layout plug-ins receive.
  EXPECT_EQ(offsetof(HostServices, pool), 23 * sizeof(void*));
  // Each slot holds the free function of the same name itself, so a plug-in calls it directly.
  EXPECT_EQ(host->WriteFloat, &WriteFloat);
  EXPECT_EQ(host->WriteInt16, &WriteInt16);
  EXPECT_EQ(host->WriteUInt16, &WriteUInt16);
  EXPECT_EQ(host->WriteInt32, &WriteInt32);
  EXPECT_EQ(host->WriteStringRef, &WriteStringRef);
  EXPECT_EQ(host->WriteOptionalStringRef, &WriteOptionalStringRef);
  EXPECT_EQ(host->WriteBytes, &WriteBytes);
  EXPECT_EQ(host->FindChildObject, &FindChildObject);
  EXPECT_EQ(host->FindResource, &FindResource);
  EXPECT_EQ(host->GetObjectData, &GetObjectData);
  EXPECT_EQ(host->ReadFloat, &ReadFloat);
  EXPECT_EQ(host->ReadInt16, &ReadInt16);
  EXPECT_EQ(host->ReadUInt16, &ReadUInt16);
  EXPECT_EQ(host->ReadInt32, &ReadInt32);
  EXPECT_EQ(host->ReadStringRef, &ReadStringRef);
  EXPECT_EQ(host->ReadOptionalStringRef, &ReadOptionalStringRef);
  EXPECT_EQ(host->LoadFile, &LoadFile);
  EXPECT_EQ(host->FreeFile, &FreeFile);
}

}  // namespace
