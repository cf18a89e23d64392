// Reading AX3FrameAnimation resources into frame sequences.
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "load_boundary.h"
#include "animation_pack.h"
#include "om_schema.h"
#include "orl_media_container.h"

namespace ORVA {

void ReadFrameSequence(OXP::orlStringRef name, OXP::orlMemReader& data, ovFrameSequence& sequence);

namespace {

// Visits every AX3FrameAnimation and fills the pack slot after slot.
class ovFrameSequenceLoader : public OXP::orlResourceIterator {
 public:
  ovFrameSequenceLoader(ovFrameSequence** firstSlot, uint32_t slotCount, uint64_t dataBudget)
      : nextSlot_(firstSlot), slotsLeft_(slotCount), dataBudget_(dataBudget) {}
  void Visit(OXP::orlMediaContainer& container, OXP::orlStringRef name, OXP::orlResourceCursor cursor) override;

 private:
  ovFrameSequence** nextSlot_;
  uint32_t slotsLeft_;
  // Animation data bytes still allowed: a table of contents that names one
  // animation many times cannot multiply the memory a file can claim.
  uint64_t dataBudget_;
};

// Names become symbols on lines of the side files; a control byte would break
// a line or start a new one.
void RefuseControlBytes(const OXP::orlString& name, const om::Where& where) {
  for (uint32_t i = 0; i < name.Length(); ++i)
    if (static_cast<unsigned char>(name.At(i)) < 0x20)
      throw OXP::orlMalformedDataException(where, "the animation's name has a control byte at character " +
                                                      std::to_string(i));
}

std::string TrackText(uint32_t track) { return "track " + std::to_string(track) + ": "; }

// The size of one table of a track; its bytes were checked against what
// remains before, so only the table limit is left to check.
uint32_t CheckedTableSize(uint64_t frames, uint32_t perFrame, uint32_t maxCount, uint32_t track,
                          const om::Where& where) {
  const uint64_t count = frames * perFrame;
  if (count > maxCount)
    throw OXP::orlVectorOversizeException(where, TrackText(track) + std::to_string(count) +
                                                     " values pass the table limit of " + std::to_string(maxCount));
  return static_cast<uint32_t>(count);
}

void ReadTrack(OXP::orlMemReader& data, uint32_t frameCount, uint32_t trackNumber, TrackDecoder& track) {
  const om::Where trackAt = data.Here();
  data.ReadVector3(track.baseTransform.position);
  data.ReadVector4(track.baseTransform.rotation);
  track.flags = data.ReadUInt32();
  uint32_t rotationValues = 0;
  for (int component = 0; component < 4; ++component)
    if (!(track.flags & (kTrackRotationXConstant << component))) ++rotationValues;
  const bool int16Rotation = (track.flags & kTrackRotationInt16) != 0;
  track.int16PerFrame = int16Rotation ? rotationValues : 0;
  track.floatPerFrame = int16Rotation ? 0 : rotationValues;
  for (int axis = 0; axis < 3; ++axis)
    if (!(track.flags & (kTrackPositionXConstant << axis))) ++track.floatPerFrame;

  // Both tables together must fit in what remains before either is allocated.
  const uint64_t frameBytes = uint64_t{kTrackInt16ValueSize} * track.int16PerFrame +
                             uint64_t{kTrackFloatValueSize} * track.floatPerFrame;
  if (frameBytes * frameCount > data.Remaining())
    throw OXP::orlMemReaderOutOfBoundsException(trackAt, TrackText(trackNumber) + std::to_string(frameCount) +
                                                             " frames of " + std::to_string(frameBytes) +
                                                             " bytes run past " + data.EndText());
  track.int16Values.Allocate(
      CheckedTableSize(frameCount, track.int16PerFrame, OXP::orlVector<int16_t>::MaxCount(), trackNumber, trackAt));
  track.floatValues.Allocate(
      CheckedTableSize(frameCount, track.floatPerFrame, OXP::orlVector<float>::MaxCount(), trackNumber, trackAt));
  // A track that stores nothing per frame needs no pass over its frames,
  // however many the animation claims.
  if (frameBytes == 0) return;
  int16_t* shorts = track.int16Values.Data();
  float* floats = track.floatValues.Data();
  for (uint32_t k = 0; k < frameCount; ++k) {
    for (uint32_t v = 0; v < 3; ++v)
      if (!(track.flags & (kTrackPositionXConstant << v))) *floats++ = data.ReadFloat();
    for (int component = 0; component < 4; ++component) {
      if (track.flags & (kTrackRotationXConstant << component)) continue;
      if (int16Rotation)
        *shorts++ = data.ReadInt16();
      else
        *floats++ = data.ReadFloat();
    }
  }
}

}  // namespace

void ReadFrameSequence(OXP::orlStringRef name, OXP::orlMemReader& data, ovFrameSequence& sequence) {
  sequence.name = name;
  RefuseControlBytes(sequence.name, data.Here());
  data.Skip(kInt32Size);  // skeleton name, not used
  sequence.frameCount = data.ReadUInt32();
  const om::Where trackCountAt = data.Here();
  const uint32_t trackCount = data.ReadUInt32();
  const om::Where rateAt = data.Here();
  sequence.frameRate = data.ReadFloat();
  if (!(sequence.frameRate > 0.0f) || !std::isfinite(sequence.frameRate)) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", static_cast<double>(sequence.frameRate));
    throw OXP::orlMalformedDataException(rateAt, std::string("frame rate ") + rate + " is not a positive number");
  }
  data.RequireRecords(trackCount, kTrackHeaderSize, "tracks", trackCountAt);
  sequence.trackNames.Allocate(trackCount);
  sequence.tracks.Allocate(trackCount);
  for (uint32_t t = 0; t < trackCount; ++t) {
    sequence.trackNames[t] = data.ReadOptionalStringRef();
    ReadTrack(data, sequence.frameCount, t, sequence.tracks[t]);
  }
}

void ovFrameSequenceLoader::Visit(OXP::orlMediaContainer& /*container*/, OXP::orlStringRef name,
                                  OXP::orlResourceCursor cursor) {
  // The visit walks the same entries as the count; more would be a fault.
  if (slotsLeft_ == 0)
    throw OXP::orlMalformedDataException(cursor.Header().Here(),
                                         "more animations than the table of contents counted");
  --slotsLeft_;
  ovFrameSequence* sequence = new ovFrameSequence();
  *nextSlot_++ = sequence;  // the pack owns it from here on
  OXP::orlMemReader data = cursor.ParseHeader();
  if (data.Remaining() > dataBudget_)
    throw OXP::orlMalformedDataException(data.Here(), "animation data of " + std::to_string(data.Remaining()) +
                                                          " bytes passes the " + std::to_string(dataBudget_) +
                                                          " bytes the file leaves for animations");
  dataBudget_ -= data.Remaining();
  InRecord(data, [&] { ReadFrameSequence(name, data, *sequence); });
}

AnimationPack::~AnimationPack() {
  for (uint32_t i = 0; i < sequences.Count(); ++i) delete sequences[i];
}

Loaded<AnimationPack> LoadAnimationPack(const uint8_t* bytes, uint32_t size) {
  return LoadOrError<AnimationPack>([&]() -> Loaded<AnimationPack> {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    auto pack = std::make_unique<AnimationPack>();
    const uint32_t count = container.CountResources(OXP::orlString(kTypeFrameAnimation));
    if (count != 0) {
      pack->sequences.Allocate(count);
      ovFrameSequenceLoader loader(pack->sequences.Data(), count, size);
      container.ForEachResource(OXP::orlString(kTypeFrameAnimation), OXP::orlString(), loader);
    }
    return pack;
  });
}

}  // namespace ORVA
