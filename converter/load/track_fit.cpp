/*
 * Matches an animation's track names against its skeleton's bone names through a name index built
 * from the bones. It counts tracks that match no bone and bones whose boneTracks entry is
 * negative, and keeps up to maxNames names of each.
 */
#include "track_fit.h"

#include "name_index.h"

namespace ORVA {

namespace {

std::string Text(const OXP::orlString& name) { return std::string(name.Text(), name.Length()); }

}  // namespace

TrackFit CheckTrackFit(const SequenceBinding& binding, uint32_t maxNames) {
  const Skeleton& skeleton = *binding.skeleton;
  const ovFrameSequence& animation = *binding.animation;
  TrackFit fit;
  fit.trackCount = animation.trackNames.Count();
  fit.boneCount = skeleton.BoneCount();
  NameIndex bones;
  for (uint32_t b = 0; b < fit.boneCount; ++b) bones.Add(skeleton.BoneName(b), static_cast<int32_t>(b));
  for (uint32_t t = 0; t < fit.trackCount; ++t) {
    if (bones.Find(animation.trackNames[t]) >= 0) continue;
    // The count always grows, but only the first maxNames names are kept; with maxNames 0 none are
    // kept.
    if (fit.strayTrackCount++ < maxNames) fit.strayTracks.push_back(Text(animation.trackNames[t]));
  }
  for (uint32_t b = 0; b < fit.boneCount; ++b) {
    if (binding.boneTracks[b] >= 0) continue;
    if (fit.untrackedBoneCount++ < maxNames) fit.untrackedBones.push_back(Text(skeleton.BoneName(b)));
  }
  return fit;
}

}  // namespace ORVA
