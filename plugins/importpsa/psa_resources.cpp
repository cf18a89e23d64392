/*
 * Turns parsed PSA animations into AX3FrameAnimation resources. WritePsaAnimations writes each
 * resource's header. WriteTrack then writes each bone's name, base pose and flag word. WriteFrame
 * writes only the components that flag word leaves stored, as float or int16, and reports its
 * counts back for the Float32 and SInt16 hints.
 */
#include "psa_resources.h"

#include "om_schema.h"

namespace {

// Bit i here means component i is not stored per frame; for rotation w the bit means w is derived
// rather than stored.
const int32_t kPositionBits[3] = {kTrackPositionXConstant, kTrackPositionYConstant, kTrackPositionZConstant};
const int32_t kRotationBits[4] = {kTrackRotationXConstant, kTrackRotationYConstant, kTrackRotationZConstant,
                                  kTrackRotationWDerived};

struct ValueCounts {
  int32_t float32 = 0;
  int32_t int16 = 0;
};

// The stored components of one frame of a track.
void WriteFrame(HostServices* host, DataBuffer* data, const PsaKey& key, int32_t flags, ValueCounts* counts) {
  for (int i = 0; i < 3; ++i) {
    if (flags & kPositionBits[i]) continue;
    host->WriteFloat(data, key.position[i]);
    ++counts->float32;
  }
  float rotation[4] = {key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]};
  // A w of exactly +-2 (after the base pose was written) is stored as +-1.
  if (rotation[3] == 2.0f) rotation[3] = 1.0f;
  if (rotation[3] == -2.0f) rotation[3] = -1.0f;
  for (int i = 0; i < 4; ++i) {
    if (flags & kRotationBits[i]) continue;
    if (flags & kTrackRotationInt16) {
      host->WriteInt16(data, EncodeRotationInt16(rotation[i]));
      ++counts->int16;
    } else {
      host->WriteFloat(data, rotation[i]);
      ++counts->float32;
    }
  }
}

void WriteTrack(HostServices* host, DataBuffer* data, const PsaData* psa, const PsaAnimation& animation,
                uint32_t bone, PsaCompression level, uint8_t removed) {
  host->WriteOptionalStringRef(data, host->InternString(psa->boneNames[bone].text));
  // The base pose is the bone's frame 0 key, written in full and unchanged, so a w of 2 stays 2
  // here and only frames store it as 1.
  const PsaKey& base = animation.keys[bone];
  for (int i = 0; i < 3; ++i) host->WriteFloat(data, base.position[i]);
  for (int i = 0; i < 4; ++i) host->WriteFloat(data, base.rotation[i]);
  // Removed parts are ORed into the computed flags, so their components are also skipped in every
  // frame.
  int32_t flags = ComputeTrackFlags(animation.keys, animation.frameCount, psa->boneCount, bone, level);
  flags |= RemovedTrackFlags(removed);
  host->WriteInt32(data, flags);
  ValueCounts counts;
  for (uint32_t f = 0; f < animation.frameCount; ++f) {
    // Keys are frame-major: with 2 bones, frame 1 of bone 1 is key 1 * 2 + 1 = 3. The product is
    // taken in 64 bits.
    WriteFrame(host, data, animation.keys[uint64_t{f} * psa->boneCount + bone], flags, &counts);
  }
  // Added once per track, even when a count is 0.
  host->AddHint(nullptr, kTypeFrameAnimation, kHintFloat32, counts.float32);
  host->AddHint(nullptr, kTypeFrameAnimation, kHintSInt16, counts.int16);
}

}  // namespace

void WritePsaAnimations(HostServices* host, const PsaData* data, PsaCompression level,
                        const uint8_t* removedParts) {
  for (uint32_t a = 0; a < data->animationCount; ++a) {
    const PsaAnimation& animation = data->animations[a];
    MediaObject* resource = host->CreateResource(host->InternString(kTypeFrameAnimation));
    resource->name = host->InternString(animation.name);
    DataBuffer* out = &resource->data;
    host->WriteOptionalStringRef(out, nullptr);  // no skeleton name
    host->WriteInt32(out, static_cast<int32_t>(animation.frameCount));
    host->AddHint(nullptr, kTypeFrameAnimation, kHintFrame, static_cast<int32_t>(animation.frameCount));
    host->WriteInt32(out, static_cast<int32_t>(data->boneCount));
    host->AddHint(nullptr, kTypeFrameAnimation, kHintBoneBinding, static_cast<int32_t>(data->boneCount));
    host->WriteFloat(out, animation.frameRate);
    for (uint32_t b = 0; b < data->boneCount; ++b) {
      // With no removedParts, every track keeps all its parts.
      const uint8_t removed = removedParts ? removedParts[uint64_t{a} * data->boneCount + b] : 0;
      WriteTrack(host, out, data, animation, b, level, removed);
    }
  }
}
