/*
 * Copies an accepted Md5Animation into one new frame-animation resource through Md5DataWriter. It
 * writes the header words, adds the frame and bone hints, then per joint writes its name, base
 * pose, flags and the masked frame values, frame by frame.
 */
#include "md5anim_writer.h"

#include "md5_data_writer.h"
#include "om_schema.h"

int32_t TrackFlagsFromMask(int32_t mask) {
  // Example: mask 40 (rotation x and z) gives 0x57, as the tests check; mask bits outside the two
  // constant groups are dropped by the &.
  const int32_t constant = ~mask & (kTrackPositionConstant | kTrackRotationXYZConstant);
  return constant | kTrackRotationWDerived;
}

void WriteMd5Animation(HostServices* host, const Md5Animation& animation, StringEntry* animationName,
                       StringEntry* skeletonName) {
  MediaObject* resource = host->CreateResource(host->InternString(kTypeFrameAnimation));
  resource->name = animationName;
  resource->owner = nullptr;
  Md5DataWriter data(host, &resource->data);
  data.OptionalStringRef(skeletonName);
  data.Int32(static_cast<int32_t>(animation.frameCount));
  data.Int32(static_cast<int32_t>(animation.jointCount));
  data.Float(animation.frameRate);
  host->AddHint(nullptr, kTypeFrameAnimation, kHintFrame, static_cast<int32_t>(animation.frameCount));
  host->AddHint(nullptr, kTypeFrameAnimation, kHintBone, static_cast<int32_t>(animation.jointCount));
  for (uint32_t j = 0; j < animation.jointCount; ++j) {
    const Md5AnimJoint& joint = animation.joints[j];
    data.OptionalStringRef(host->InternString(joint.name.Text()));
    for (float value : joint.basePosition) data.Float(value);
    for (float value : joint.baseRotation) data.Float(value);
    data.Int32(TrackFlagsFromMask(joint.mask));
    // Joint j's F records start at j * F, as ParseFrames stored them; the 64-bit cast keeps that
    // offset from wrapping.
    const Md5FrameValues* record = animation.frames.Data() + static_cast<uint64_t>(j) * animation.frameCount;
    for (uint32_t f = 0; f < animation.frameCount; ++f, ++record) {
      for (int c = 0; c < kMd5ComponentCount; ++c) {
        if (joint.mask & (1 << c)) data.Float(record->values[c]);
      }
    }
  }
}
