/*
 * Writes unsigned and float 32-bit values big-endian through the shared byte-order helpers.
 */
#include "dpm_bytes.h"

#include "byte_order.h"

namespace ORVA {

void PutU32BE(uint8_t* out, uint32_t value) { om::bytes::StoreU32BE(out, value); }

void PutF32BE(uint8_t* out, float value) { om::bytes::StoreF32BE(out, value); }

}  // namespace ORVA
