#include "md5anim_writer.h"

#include "om_schema.h"

int32_t TrackFlagsFromMask(int32_t mask) {
  const int32_t constant = ~mask & (kTrackPositionConstant | kTrackRotationXYZConstant);
  return constant | kTrackRotationWDerived;
}

void WriteMd5Animation(HostServices* host, const Md5Animation& animation, StringEntry* animationName,
                       StringEntry* skeletonName) {
  MediaObject* resource = host->CreateResource(host->InternString(kTypeFrameAnimation));
  resource->name = animationName;
  resource->owner = nullptr;
  DataBuffer* data = &resource->data;
  host->WriteOptionalStringRef(data, skeletonName);
  host->WriteInt32(data, static_cast<int32_t>(animation.frameCount));
  host->WriteInt32(data, static_cast<int32_t>(animation.jointCount));
  host->WriteFloat(data, animation.frameRate);
  host->AddHint(nullptr, kTypeFrameAnimation, kHintFrame, static_cast<int32_t>(animation.frameCount));
  host->AddHint(nullptr, kTypeFrameAnimation, kHintBone, static_cast<int32_t>(animation.jointCount));
  for (uint32_t j = 0; j < animation.jointCount; ++j) {
    const Md5AnimJoint& joint = animation.joints[j];
    host->WriteOptionalStringRef(data, host->InternString(joint.name.Text()));
    for (float value : joint.basePosition) host->WriteFloat(data, value);
    for (float value : joint.baseRotation) host->WriteFloat(data, value);
    host->WriteInt32(data, TrackFlagsFromMask(joint.mask));
    const Md5FrameValues* record = animation.frames.Data() + static_cast<uint64_t>(j) * animation.frameCount;
    for (uint32_t f = 0; f < animation.frameCount; ++f, ++record) {
      for (int c = 0; c < kMd5ComponentCount; ++c) {
        if (joint.mask & (1 << c)) host->WriteFloat(data, record->values[c]);
      }
    }
  }
}
