// The animations of a container and their binding to a skeleton.
#pragma once
#include <cstdint>

#include "frame_sequence.h"
#include "load_boundary.h"
#include "orl.h"
#include "skeleton.h"

namespace ORVA {

// Every AX3FrameAnimation of a container, in container order; owns them.
class AnimationPack {
 public:
  AnimationPack() = default;
  AnimationPack(const AnimationPack&) = delete;
  AnimationPack& operator=(const AnimationPack&) = delete;
  ~AnimationPack();

  uint32_t Count() const { return sequences.Count(); }
  const ovFrameSequence& Sequence(uint32_t i) const { return *sequences[i]; }

  OXP::orlVector<ovFrameSequence*> sequences;
};

// For one animation: the track that drives each skeleton bone, or -1.
class SequenceBinding {
 public:
  const ovFrameSequence* animation = nullptr;
  const Skeleton* skeleton = nullptr;
  OXP::orlVector<int32_t> boneTracks;
};

class SequenceSet {
 public:
  uint32_t Count() const { return bindings.Count(); }
  const SequenceBinding& Binding(uint32_t i) const { return bindings[i]; }

  const Skeleton* skeleton = nullptr;
  const AnimationPack* pack = nullptr;
  OXP::orlVector<SequenceBinding> bindings;
};

// Reads every AX3FrameAnimation of a container image. Malformed data gives
// the library's message, the byte offset, the record (and track) and the
// reason; a container without animations gives an empty pack.
Loaded<AnimationPack> LoadAnimationPack(const uint8_t* bytes, uint32_t size);

// Pairs each animation's tracks with the skeleton's bones by name (the first
// track of a name wins). Both arguments must outlive the result.
Loaded<SequenceSet> BindSequences(const Skeleton& skeleton, const AnimationPack& pack);

}  // namespace ORVA
