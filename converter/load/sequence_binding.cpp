// Binding animation tracks to skeleton bones by name.
#include <memory>
#include <new>
#include <string>

#include "load_boundary.h"
#include "animation_pack.h"
#include "name_index.h"

namespace ORVA {

namespace {

// Bone table entries of all bindings together: one table per animation over
// every bone grows with the product of two counts, so it is bounded as a
// whole (1 GiB of entries) rather than left to exhaust memory.
constexpr uint64_t kMaxBoneTableEntries = 1ull << 28;

}  // namespace

Loaded<SequenceSet> BindSequences(const Skeleton& skeleton, const AnimationPack& pack) {
  return LoadOrError<SequenceSet>([&]() -> Loaded<SequenceSet> {
    auto set = std::make_unique<SequenceSet>();
    set->skeleton = &skeleton;
    set->pack = &pack;
    if (static_cast<uint64_t>(pack.Count()) * skeleton.BoneCount() > kMaxBoneTableEntries)
      throw OXP::orlVectorOversizeException(om::Where(), std::to_string(pack.Count()) + " animations of " +
                                                             std::to_string(skeleton.BoneCount()) +
                                                             " bones pass the limit of the bone tables");
    set->bindings.Allocate(pack.Count());
    for (uint32_t a = 0; a < pack.Count(); ++a) {
      SequenceBinding& binding = set->bindings[a];
      binding.animation = &pack.Sequence(a);
      binding.skeleton = &skeleton;
      binding.boneTracks.Allocate(skeleton.BoneCount());
      NameIndex tracks;
      for (uint32_t t = 0; t < binding.animation->trackNames.Count(); ++t)
        tracks.Add(binding.animation->trackNames[t], static_cast<int32_t>(t));
      for (uint32_t b = 0; b < skeleton.BoneCount(); ++b) binding.boneTracks[b] = tracks.Find(skeleton.BoneName(b));
    }
    return set;
  });
}

}  // namespace ORVA
