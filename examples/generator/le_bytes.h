// Little-endian byte appends for writing ActorX chunk files, built from shifts
// so the output does not depend on the machine's byte order.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "om_actorx.h"

inline void PutU8(std::vector<uint8_t>* out, uint8_t v) { out->push_back(v); }

inline void PutU16LE(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32LE(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

inline void PutI32LE(std::vector<uint8_t>* out, int32_t v) { PutU32LE(out, static_cast<uint32_t>(v)); }

inline void PutF32LE(std::vector<uint8_t>* out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32LE(out, bits);
}

inline void PutZeros(std::vector<uint8_t>* out, size_t count) { out->insert(out->end(), count, 0); }

// A text in a NUL-padded field of `width` bytes; a longer text is cut at `width`.
inline void PutFixedText(std::vector<uint8_t>* out, const std::string& text, size_t width) {
  size_t n = text.size() < width ? text.size() : width;
  out->insert(out->end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  PutZeros(out, width - n);
}

// The 32-byte ActorX chunk header: id, a zero reserved word, record size and count.
inline void PutActorXChunkHeader(std::vector<uint8_t>* out, const std::string& id, int32_t recordSize,
                                 int32_t recordCount) {
  PutFixedText(out, id, kActorXChunkIdSize);
  PutI32LE(out, 0);
  PutI32LE(out, recordSize);
  PutI32LE(out, recordCount);
}
