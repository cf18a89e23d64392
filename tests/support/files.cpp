#include "files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/omtest.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteFileText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

bool ReadFileBytes(const std::string& path, Bytes* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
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
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ByteBuilder& ByteBuilder::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

ByteBuilder& ByteBuilder::U16(uint16_t v) {
  if (bigEndian_) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  } else {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  return *this;
}

ByteBuilder& ByteBuilder::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
    U8(static_cast<uint8_t>(v >> shift));
  }
  return *this;
}

ByteBuilder& ByteBuilder::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U32(bits);
}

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
  return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
         (uint32_t(bytes[offset + 2]) << 8) | uint32_t(bytes[offset + 3]);
}

uint16_t GetU16BE(const Bytes& bytes, size_t offset) {
  if (offset + 2 > bytes.size()) throw std::out_of_range("GetU16BE past the end");
  return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

float GetF32BE(const Bytes& bytes, size_t offset) {
  uint32_t bits = GetU32BE(bytes, offset);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
