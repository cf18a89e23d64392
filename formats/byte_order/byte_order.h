// Fixed-width integers and IEEE floats in big- and little-endian byte order.
// Containers and DPM models are big-endian, ActorX files little-endian; every
// reader and writer of those formats loads and stores through these helpers so
// the byte order is spelled in one place.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace om::bytes {

// The first byte is the most significant, so the bytes 0x12 0x34 give 0x1234. The bytes are
// promoted to int before shifting, and int is wide enough for 16 bits.
inline uint16_t LoadU16BE(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// Each byte is widened to uint32_t before it is shifted, so a first byte of 0x80 or more moves
// into the top bit as an unsigned value. The bytes 0x00 0x00 0x01 0x02 give 0x102.
inline uint32_t LoadU32BE(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Little-endian mirrors the big-endian load: the first byte is the least significant, so 0x34 0x12
// gives 0x1234.
inline uint16_t LoadU16LE(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32LE(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The signed loads reinterpret the unsigned bit pattern, so the bytes 0xFF 0xFF read as a signed
// 16-bit value give -1.
inline int16_t LoadI16BE(const uint8_t* p) { return static_cast<int16_t>(LoadU16BE(p)); }
inline int32_t LoadI32BE(const uint8_t* p) { return static_cast<int32_t>(LoadU32BE(p)); }
inline int16_t LoadI16LE(const uint8_t* p) { return static_cast<int16_t>(LoadU16LE(p)); }
inline int32_t LoadI32LE(const uint8_t* p) { return static_cast<int32_t>(LoadU32LE(p)); }

// Copies the raw bits instead of converting the number, so the bits 0x3F800000 give 1.0f. Using
// memcpy keeps this within the aliasing rules.
inline float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline uint32_t BitsFromFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline float LoadF32BE(const uint8_t* p) { return FloatFromBits(LoadU32BE(p)); }
inline float LoadF32LE(const uint8_t* p) { return FloatFromBits(LoadU32LE(p)); }

// Each cast keeps only the low eight bits of the shifted value, so the stores write exactly the
// bytes that the matching loads read back.
inline void StoreU16BE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void StoreU32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void StoreU16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreF32BE(uint8_t* p, float v) { StoreU32BE(p, BitsFromFloat(v)); }
inline void StoreF32LE(uint8_t* p, float v) { StoreU32LE(p, BitsFromFloat(v)); }

// Appending forms for writers that grow a byte vector.
inline void AppendU16BE(std::vector<uint8_t>* out, uint16_t v) {
  // The vector grows first and the pointer is taken afterwards, because resizing may move the
  // storage. The value then goes into the last two bytes.
  out->resize(out->size() + 2);
  StoreU16BE(out->data() + out->size() - 2, v);
}
inline void AppendU32BE(std::vector<uint8_t>* out, uint32_t v) {
  out->resize(out->size() + 4);
  StoreU32BE(out->data() + out->size() - 4, v);
}
inline void AppendF32BE(std::vector<uint8_t>* out, float v) { AppendU32BE(out, BitsFromFloat(v)); }
inline void AppendU16LE(std::vector<uint8_t>* out, uint16_t v) {
  out->resize(out->size() + 2);
  StoreU16LE(out->data() + out->size() - 2, v);
}
inline void AppendU32LE(std::vector<uint8_t>* out, uint32_t v) {
  out->resize(out->size() + 4);
  StoreU32LE(out->data() + out->size() - 4, v);
}
inline void AppendI32LE(std::vector<uint8_t>* out, int32_t v) { AppendU32LE(out, static_cast<uint32_t>(v)); }
inline void AppendF32LE(std::vector<uint8_t>* out, float v) { AppendU32LE(out, BitsFromFloat(v)); }

}  // namespace om::bytes
