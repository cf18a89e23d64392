/*
 * Turns a stored animation track into a bone transform at any time. ChooseFramePair maps a time to
 * two neighbouring frames and a fraction. DecodeFrame rebuilds one frame from the base transform
 * plus the values the track stores per frame. Evaluate blends the two frames, position linearly
 * and rotation by Slerp.
 */
#include "frame_sequence.h"

#include <cmath>

#include "om_schema.h"
#include "quaternion.h"

namespace ORVA {

ovSequence::~ovSequence() = default;

BoneTransform TrackDecoder::DecodeFrame(uint32_t k) const {
  BoneTransform result = baseTransform;
  // Values lie frame after frame with a fixed count per frame, so frame k starts k times that
  // count in; the product is widened to 64 bits before indexing.
  const float* floats = floatPerFrame ? floatValues.Data() + static_cast<uint64_t>(k) * floatPerFrame : nullptr;
  const int16_t* shorts = int16PerFrame ? int16Values.Data() + static_cast<uint64_t>(k) * int16PerFrame : nullptr;
  for (int axis = 0; axis < 3; ++axis)
    if (!(flags & (kTrackPositionXConstant << axis))) result.position[axis] = *floats++;
  for (int component = 0; component < 4; ++component) {
    if (flags & (kTrackRotationXConstant << component)) continue;
    if (flags & kTrackRotationInt16)
      result.rotation[component] = static_cast<float>(DecodeRotationInt16(*shorts++));
    else
      result.rotation[component] = *floats++;
  }
  // A derived w is rebuilt from the unit-length rule w = sqrt(1 - x² - y² - z²), overwriting any
  // stored w; a negative rest gives 0 rather than NaN.
  if (flags & kTrackRotationWDerived) {
    const double x = result.rotation[0], y = result.rotation[1], z = result.rotation[2];
    const double rest = 1.0 - x * x - y * y - z * z;
    result.rotation[3] = rest >= 0.0 ? static_cast<float>(std::sqrt(rest)) : 0.0f;
  }
  return result;
}

FramePair ChooseFramePair(float t, float rate, uint32_t frameCount, bool loop) {
  // Time times rate gives a fractional frame; e.g. t = 0.5 s at 30 fps gives 15.0, so frame 15
  // alone with r = 0.
  const float f = static_cast<float>(static_cast<double>(t) * rate);
  float integral = 0.0f;
  float r = std::modf(f, &integral);
  if (std::isnan(f)) {
    integral = 0.0f;
    r = 0.0f;
  }
  // modf keeps the sign, so frame -0.25 becomes integral -1 and r 0.75, keeping r in [0, 1).
  if (r < 0.0f) {
    integral -= 1.0f;
    r += 1.0f;
  }
  const int64_t count = frameCount;
  if (loop) {
    // fmod is exact, so the remainder is right even for huge frame numbers.
    double wrapped = std::fmod(static_cast<double>(integral), static_cast<double>(count));
    if (std::isnan(wrapped)) wrapped = 0.0;
    int64_t i = static_cast<int64_t>(wrapped);
    // fmod keeps the dividend's sign; e.g. frame -1 of 10 wraps to 9, and with r > 0 the second
    // frame wraps to 0.
    if (i < 0) i += count;
    const int64_t j = r > 0.0f ? (i + 1) % count : i;
    return FramePair{static_cast<uint32_t>(i), static_cast<uint32_t>(j), r};
  }
  // Without looping the time clamps: before the start it gives frame 0, and at or past the last
  // frame it gives the last one, with both frames equal so nothing is blended.
  if (integral < 0.0f) return FramePair{0, 0, r};
  if (static_cast<double>(integral) >= static_cast<double>(count - 1))
    return FramePair{static_cast<uint32_t>(count - 1), static_cast<uint32_t>(count - 1), r};
  const int64_t i = static_cast<int64_t>(integral);
  const int64_t j = r == 0.0f ? i : i + 1;
  return FramePair{static_cast<uint32_t>(i), static_cast<uint32_t>(j), r};
}

BoneTransform& ovFrameSequence::Evaluate(BoneTransform& out, uint32_t track, float time, bool loop,
                                         uint32_t /*bone*/) const {
  const TrackDecoder& decoder = tracks[track];
  // An animation without frames has nothing to sample: it holds its base pose.
  if (frameCount == 0) {
    out = decoder.baseTransform;
    return out;
  }
  const FramePair pair = ChooseFramePair(time, frameRate, frameCount, loop);
  const BoneTransform first = decoder.DecodeFrame(pair.i);
  // Equal frames need no blend and no second decode.
  if (pair.j == pair.i) {
    out = first;
    return out;
  }
  const BoneTransform second = decoder.DecodeFrame(pair.j);
  const float r = pair.r;
  for (int axis = 0; axis < 3; ++axis)
    out.position[axis] = first.position[axis] * (1.0f - r) + second.position[axis] * r;
  const Quaternion q = Slerp(Quaternion{first.rotation[0], first.rotation[1], first.rotation[2], first.rotation[3]},
                             Quaternion{second.rotation[0], second.rotation[1], second.rotation[2], second.rotation[3]},
                             r);
  out.rotation[0] = q.x;
  out.rotation[1] = q.y;
  out.rotation[2] = q.z;
  out.rotation[3] = q.w;
  return out;
}

}  // namespace ORVA
