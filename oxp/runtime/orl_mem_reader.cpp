#include "orl_mem_reader.h"

#include <cstring>

#include "byte_order.h"

namespace OXP {

using om::bytes::LoadF32BE;
using om::bytes::LoadU16BE;
using om::bytes::LoadU32BE;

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

uint32_t orlMemReader::ReadUInt32() { return LoadU32BE(Take(4)); }

uint16_t orlMemReader::ReadUInt16() { return LoadU16BE(Take(2)); }

float orlMemReader::ReadFloat() { return LoadF32BE(Take(4)); }

void orlMemReader::ReadVector3(float out[3]) {
  const uint8_t* p = Take(12);
  for (int i = 0; i < 3; ++i) out[i] = LoadF32BE(p + 4 * i);
}

void orlMemReader::ReadVector4(float out[4]) {
  const uint8_t* p = Take(16);
  for (int i = 0; i < 4; ++i) out[i] = LoadF32BE(p + 4 * i);
}

void orlMemReader::Limit(uint32_t n) {
  if (remaining_ < n) throw orlMemReaderOutOfBoundsException();
  remaining_ = n;
}

}  // namespace OXP
