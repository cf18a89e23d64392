// How well an animation's tracks fit the skeleton it is bound to: tracks that
// name no bone have no effect, and bones that no track names keep their bind
// pose. Both are legal, and both are what a wrong animation file looks like,
// so the program tells the user about them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "animation_pack.h"

namespace ORVA {

struct TrackFit {
  uint32_t trackCount = 0;
  uint32_t boneCount = 0;
  uint32_t strayTrackCount = 0;         // tracks whose name is no bone's
  std::vector<std::string> strayTracks;  // the first of them, in track order
  uint32_t untrackedBoneCount = 0;         // bones that no track names
  std::vector<std::string> untrackedBones;  // the first of them, in bone order
};

// The fit of one binding, keeping up to `maxNames` names of each kind.
TrackFit CheckTrackFit(const SequenceBinding& binding, uint32_t maxNames);

}  // namespace ORVA
