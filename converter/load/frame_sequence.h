// Animations as named tracks. ovSequence is the abstract animation;
// ovFrameSequence samples tracks stored at a fixed frame rate, interpolating
// positions linearly and rotations with slerp between neighbouring frames.
#pragma once
#include <cstdint>

#include "bone_transform.h"
#include "orl.h"

namespace ORVA {

class ovSequence {
 public:
  virtual ~ovSequence();
  // The transform of track `track` at `time` seconds, written to `out`.
  virtual BoneTransform& Evaluate(BoneTransform& out, uint32_t track, float time, bool loop,
                                  uint32_t bone) const = 0;

  OXP::orlString name;
  OXP::orlVector<OXP::orlString> trackNames;
};

// One track of a frame animation: the base pose and the components that vary,
// stored per frame (see the AX3FrameAnimation layout).
class TrackDecoder {
 public:
  // The transform of frame k (k below the frame count).
  BoneTransform DecodeFrame(uint32_t k) const;

  uint32_t flags = 0;
  BoneTransform baseTransform = BoneTransform::Identity();
  uint32_t int16PerFrame = 0;
  uint32_t floatPerFrame = 0;
  OXP::orlVector<int16_t> int16Values;
  OXP::orlVector<float> floatValues;
};

class ovFrameSequence : public ovSequence {
 public:
  BoneTransform& Evaluate(BoneTransform& out, uint32_t track, float time, bool loop, uint32_t bone) const override;

  uint32_t FrameCount() const { return frameCount; }
  float FrameRate() const { return frameRate; }

  uint32_t frameCount = 0;
  float frameRate = 0.0f;
  OXP::orlVector<TrackDecoder> tracks;
};

// Where time t falls between frames: frames i and j (equal when no blending
// is needed) and the weight r of frame j.
struct FramePair {
  uint32_t i;
  uint32_t j;
  float r;
};

// The frame pair for time t at `rate` frames per second over `frameCount`
// frames (at least 1). Index arithmetic is 64-bit and clamped before any
// float-to-integer conversion.
FramePair ChooseFramePair(float t, float rate, uint32_t frameCount, bool loop);

}  // namespace ORVA
