// Big-endian words for the buffered DPM output (dpm_output.h), through the
// shared byte-order helpers.
#pragma once
#include <cstdint>

namespace ORVA {

void PutU32BE(uint8_t* out, uint32_t value);
void PutF32BE(uint8_t* out, float value);

}  // namespace ORVA
