/*
 * Builds the per-track flag word of the PSA import. StartTrackFlags marks all six compared
 * components as constant, plus the bits each level adds. ComputeTrackFlags clears a component's
 * bit as soon as any frame differs from frame 0 under that level's comparison. RemovedTrackFlags
 * gives the bits for the parts a config removes.
 */
#include "track_flags.h"

#include <cmath>

#include "om_schema.h"
#include "track_config.h"

namespace {

// Index i matches position[i] and rotation[i] for x, y and z.
const int32_t kPositionBits[3] = {kTrackPositionXConstant, kTrackPositionYConstant, kTrackPositionZConstant};
const int32_t kRotationBits[3] = {kTrackRotationXConstant, kTrackRotationYConstant, kTrackRotationZConstant};

// A NaN always differs: neither test below holds for it.
bool PositionDiffers(PsaCompression level, float base, float value) {
  if (level == kCompressionNone) return !(base == value);
  // The difference is taken in double. For example, 1.00002f against 1 gives about 2e-05, which is
  // below 3.1e-05 and so counts as unchanged.
  return !(std::fabs(static_cast<double>(value) - static_cast<double>(base)) < kPositionTolerance);
}

// At high compression rotations are stored as Int16, so only a change of the
// stored value counts.
bool RotationDiffers(PsaCompression level, float base, float value) {
  // Different floats that round to the same Int16, such as 0.30001 and 0.30002, count as
  // unchanged.
  if (level == kCompressionHigh) return EncodeRotationInt16(base) != EncodeRotationInt16(value);
  return !(base == value);
}

}  // namespace

int32_t StartTrackFlags(PsaCompression level) {
  int32_t flags = kTrackPositionConstant | kTrackRotationXYZConstant;
  if (level != kCompressionNone) flags |= kTrackRotationWDerived;
  if (level == kCompressionHigh) flags |= kTrackRotationInt16;
  return flags;
}

int32_t RemovedTrackFlags(uint8_t removedParts) {
  int32_t flags = 0;
  if (removedParts & kRemovePosition) flags |= kTrackPositionConstant | kTrackPositionFromBind;
  if (removedParts & kRemoveRotation) {
    flags |= kTrackRotationXYZConstant | kTrackRotationWDerived | kTrackRotationFromBind;
  }
  return flags;
}

int32_t ComputeTrackFlags(const PsaKey* keys, uint32_t frameCount, uint32_t boneCount, uint32_t bone,
                          PsaCompression level) {
  int32_t flags = StartTrackFlags(level);
  // Keys are frame-major: bone b of frame f is at f*boneCount+b, so keys[bone] is the bone's
  // frame-0 key.
  const PsaKey& base = keys[bone];
  const int32_t comparable = kTrackPositionConstant | kTrackRotationXYZConstant;
  // The loop stops once all six compared bits are cleared. The level's extra bits are never
  // cleared, so they do not affect this test.
  for (uint32_t f = 1; f < frameCount && (flags & comparable) != 0; ++f) {
    // The index is computed in 64 bits, so f*boneCount cannot wrap in 32-bit arithmetic.
    const PsaKey& key = keys[uint64_t{f} * boneCount + bone];
    for (int i = 0; i < 3; ++i) {
      if ((flags & kPositionBits[i]) && PositionDiffers(level, base.position[i], key.position[i])) {
        flags &= ~kPositionBits[i];
      }
      if ((flags & kRotationBits[i]) && RotationDiffers(level, base.rotation[i], key.rotation[i])) {
        flags &= ~kRotationBits[i];
      }
    }
  }
  return flags;
}
