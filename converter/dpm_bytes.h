// Big-endian byte placement for the DPM file: unsigned and signed 32-bit
// words, float32 bit patterns and the fixed 32-byte name fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ORVA {

constexpr size_t kDpmNameFieldSize = 32;

void PutU32BE(uint8_t* out, uint32_t value);
void PutF32BE(uint8_t* out, float value);
// Fills 32 bytes with zeros and the name's first 31 bytes at most, so the
// field always ends in a NUL.
void PutNameField(uint8_t* out, const char* name, size_t length);

}  // namespace ORVA
