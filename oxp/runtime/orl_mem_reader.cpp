#include "orl_mem_reader.h"

#include <cstring>

namespace OXP {

namespace {

uint32_t GetU32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint16_t GetU16BE(const uint8_t* p) {
  return static_cast<uint16_t>((static_cast<uint32_t>(p[0]) << 8) | static_cast<uint32_t>(p[1]));
}

float GetF32BE(const uint8_t* p) {
  uint32_t bits = GetU32BE(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

const uint8_t* orlMemReader::Take(uint32_t n) {
  if (remaining_ < n) throw orlMemReaderOutOfBoundsException();
  const uint8_t* start = position_;
  position_ += n;
  remaining_ -= n;
  return start;
}

void orlMemReader::Skip(uint32_t n) { Take(n); }

void orlMemReader::ReadBytes(void* destination, uint32_t n) {
  const uint8_t* source = Take(n);
  if (n) std::memcpy(destination, source, n);
}

uint32_t orlMemReader::ReadUInt32() { return GetU32BE(Take(4)); }

uint16_t orlMemReader::ReadUInt16() { return GetU16BE(Take(2)); }

float orlMemReader::ReadFloat() { return GetF32BE(Take(4)); }

void orlMemReader::ReadVector3(float out[3]) {
  const uint8_t* p = Take(12);
  for (int i = 0; i < 3; ++i) out[i] = GetF32BE(p + 4 * i);
}

void orlMemReader::ReadVector4(float out[4]) {
  const uint8_t* p = Take(16);
  for (int i = 0; i < 4; ++i) out[i] = GetF32BE(p + 4 * i);
}

void orlMemReader::Limit(uint32_t n) {
  if (remaining_ < n) throw orlMemReaderOutOfBoundsException();
  remaining_ = n;
}

}  // namespace OXP
