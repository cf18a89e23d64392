/*
 * Writes values most significant byte first: PutU32BE turns 0x11223344 into 11 22 33 44, and
 * floats go through their raw bit pattern.
 */
#include "dpm_bytes.h"

#include <cstring>

namespace ORVA {

void PutU32BE(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

void PutF32BE(uint8_t* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32BE(out, bits);
}

void PutNameField(uint8_t* out, const char* name, size_t length) {
  std::memset(out, 0, kDpmNameFieldSize);
  // A 40-byte name keeps 31 bytes, and a 5-byte name keeps all 5.
  size_t kept = length < kDpmNameFieldSize ? length : kDpmNameFieldSize - 1;
  if (kept > 0) std::memcpy(out, name, kept);
}

}  // namespace ORVA
