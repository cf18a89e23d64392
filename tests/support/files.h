// Scratch directories, whole-file reads and writes, and byte builders for
// hand-made input files (little-endian for ActorX files, big-endian for
// containers and DPM files).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool WriteFileBytes(const std::string& path, const Bytes& bytes);
bool WriteFileText(const std::string& path, const std::string& text);
bool ReadFileBytes(const std::string& path, Bytes* bytes);
bool FileExists(const std::string& path);
// The names in a folder, sorted, without "." and "..": what a run left there.
std::vector<std::string> FolderEntries(const std::string& folder);
// Waits (polling, at most two minutes) until a name starting with prefix is
// in the folder, such as the temporary file of a program that is writing;
// false when none came.
bool AwaitEntry(const std::string& folder, const std::string& prefix);

// Appends values to a byte vector in a fixed byte order.
class ByteBuilder {
 public:
  explicit ByteBuilder(bool bigEndian) : bigEndian_(bigEndian) {}
  ByteBuilder& U8(uint8_t v);
  ByteBuilder& U16(uint16_t v);
  ByteBuilder& U32(uint32_t v);
  ByteBuilder& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  ByteBuilder& F32(float v);
  ByteBuilder& Raw(const void* data, size_t count);
  ByteBuilder& Text(const std::string& text) { return Raw(text.data(), text.size()); }
  ByteBuilder& Zeros(size_t count);
  const Bytes& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  bool bigEndian_;
  Bytes bytes_;
};

// Big-endian reads from a byte vector at an offset, for checking written files.
uint32_t GetU32BE(const Bytes& bytes, size_t offset);
uint16_t GetU16BE(const Bytes& bytes, size_t offset);
float GetF32BE(const Bytes& bytes, size_t offset);
