// Reads an ActorX PSA file: chunks "ANIMHEAD", "BONENAMES" (120-byte bone
// records), "ANIMINFO" (168-byte animation records) and "ANIMKEYS" (32-byte
// keys), in that order; chunks of other kinds between them are skipped, and
// so is whatever follows the keys ("SCALEKEYS" is looked at for a warning).
// Like the PSK reader it reads in three passes: a directory pass over the
// chunk headers (the chunk walk of formats/actorx, in the fixed order), one
// validation of sizes, counts and animation records in the order the file is
// laid out, then the parse of the records into PsaData. The file is
// untrusted: a value or record that runs past the end is a load failure ("PSA
// load failed"), a format check a numbered parse failure ("PSA parse failed:
// %i"); either stops the reader with an om::actorx::ReadError that also says
// where and why. The reader never prints and never ends the process. Counts
// are checked against the remaining bytes before anything is allocated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "actorx_error.h"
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

// Parses `size` bytes into `data` (which must be empty). False with `error`
// filled on the first fault; `data` then holds nothing it needs to keep.
// Chunks stepped over (unknown kinds after ANIMHEAD, anything after the keys)
// and scale keys other than 1 add one line each to `warnings`.
bool ReadPsa(const uint8_t* bytes, uint64_t size, PsaData* data, om::actorx::ReadError* error,
             std::vector<std::string>* warnings);
