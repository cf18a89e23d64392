/*
 * Implements the file helpers for the tests: a scratch directory made with mkdtemp and removed
 * with everything in it on destruction, whole-file reads and writes through stdio that report
 * failure as false, sorted folder listings and a polling wait for a name prefix. ByteBuilder
 * appends through the byte_order helpers in the order chosen at construction, and the GetU*BE
 * readers load big-endian values after a bounds check that throws std::out_of_range.
 */
#include "files.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "byte_order.h"

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/omtest.XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern needs a writable, NUL-terminated
  // copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector skips fwrite; the fclose result counts too, since buffered data can still fail
  // to be written there.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteFileText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

bool ReadFileBytes(const std::string& path, Bytes* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // The output is cleared only once the file has opened, so a missing file leaves it untouched.
  bytes->clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // With the error_code overload a missing folder yields an empty list instead of throwing.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool AwaitEntry(const std::string& folder, const std::string& prefix) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Polls every 10 ms; rfind at position 0 matches only a name that starts with prefix.
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : FolderEntries(folder))
      if (name.rfind(prefix, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

ByteBuilder& ByteBuilder::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

ByteBuilder& ByteBuilder::U16(uint16_t v) {
  (bigEndian_ ? om::bytes::AppendU16BE : om::bytes::AppendU16LE)(&bytes_, v);
  return *this;
}

ByteBuilder& ByteBuilder::U32(uint32_t v) {
  (bigEndian_ ? om::bytes::AppendU32BE : om::bytes::AppendU32LE)(&bytes_, v);
  return *this;
}

ByteBuilder& ByteBuilder::F32(float v) { return U32(om::bytes::BitsFromFloat(v)); }

ByteBuilder& ByteBuilder::Raw(const void* data, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + count);
  return *this;
}

ByteBuilder& ByteBuilder::Zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

uint32_t GetU32BE(const Bytes& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) throw std::out_of_range("GetU32BE past the end");
  return om::bytes::LoadU32BE(bytes.data() + offset);
}

uint16_t GetU16BE(const Bytes& bytes, size_t offset) {
  if (offset + 2 > bytes.size()) throw std::out_of_range("GetU16BE past the end");
  return om::bytes::LoadU16BE(bytes.data() + offset);
}

float GetF32BE(const Bytes& bytes, size_t offset) { return om::bytes::FloatFromBits(GetU32BE(bytes, offset)); }
