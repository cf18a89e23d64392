// Track compression of the PSA import: per bone and animation, which of the
// seven pose components keep their frame-0 value, as the component flag word of
// an AX3FrameAnimation track (see om_schema.h).
#pragma once
#include <cstdint>

#include "psa_data.h"

enum PsaCompression : int {
  kCompressionNone = 0,  // exact comparison, Float32 rotations with w
  kCompressionLow = 1,   // positions within kPositionTolerance, w rebuilt by the reader
  kCompressionHigh = 2,  // as low, rotations compared and stored as Int16
};

// Positions closer than this to frame 0 count as unchanged at levels low and high.
inline constexpr double kPositionTolerance = 3.1e-05;

// Flags before any comparison: 0x3F, 0x7F or 0xFF by level.
int32_t StartTrackFlags(PsaCompression level);

// The flags that mark the removed parts (RemovedParts) of a track: constant,
// not stored per frame, and kept at the bind pose by the converter.
int32_t RemovedTrackFlags(uint8_t removedParts);

// The flag word of `bone` in an animation with `frameCount` frames of
// `boneCount` keys each: one pass over the bone's keys against its frame-0 key.
// Rotation w is never compared.
int32_t ComputeTrackFlags(const PsaKey* keys, uint32_t frameCount, uint32_t boneCount, uint32_t bone,
                          PsaCompression level);
