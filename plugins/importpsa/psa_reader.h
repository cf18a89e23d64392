// Reads an ActorX PSA file: chunks "ANIMHEAD", "BONENAMES" (120-byte bone
// records), "ANIMINFO" (168-byte animation records) and "ANIMKEYS" (32-byte
// keys), in that order. The file is untrusted: a value or record that runs past
// the end fails with "PSA load failed\n", a format check with
// "PSA parse failed: %i\n" and its code; both end the process with status 1.
// Counts are checked against the remaining bytes before anything is allocated.
#pragma once
#include <cstdint>

#include "psa_data.h"

// Failure codes printed as "PSA parse failed: %i\n".
enum PsaParseFailure : int {
  kPsaBadHeadId = 99,
  kPsaBadBoneId = 103,
  kPsaBadBoneSize = 104,
  kPsaBoneAllocation = 108,
  kPsaBadInfoId = 117,
  kPsaBadInfoSize = 118,
  kPsaNoAnimations = 121,
  kPsaAnimationAllocation = 123,
  kPsaZeroFrameRate = 131,
  kPsaBoneCountMismatch = 132,
  kPsaNoFrames = 133,
  kPsaKeyAllocation = 141,
  kPsaBadKeyId = 145,
  kPsaBadKeySize = 146,
};

inline constexpr uint32_t kPsaBoneRecordSize = 120;
inline constexpr uint32_t kPsaAnimationRecordSize = 168;
inline constexpr uint32_t kPsaKeyRecordSize = 32;

// Parses `size` bytes into `data` (which must be empty) or ends the process.
void ReadPsa(const uint8_t* bytes, uint64_t size, PsaData* data);
