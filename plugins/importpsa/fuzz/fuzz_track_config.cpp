// Arbitrary bytes as a track config: parse them and, when they parse, match
// the removals against a small PSA file of two animations over three bones. A
// config that is refused must say on which line and why; one that is accepted
// holds only removals that name a sequence and a part.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "removed_tracks.h"
#include "track_config.h"

namespace {

struct SmallPsa {
  PsaData data;
  PsaBoneName bones[3] = {{"root"}, {"spine"}, {"head"}};
  PsaKey keys[6] = {};
  PsaAnimation animations[2] = {{"idle", 30.0f, 1, keys}, {"walk", 30.0f, 1, keys + 3}};

  SmallPsa() {
    data.boneNames = bones;
    data.boneCount = 3;
    data.animations = animations;
    data.animationCount = 2;
  }
  // The arrays are not the data's to free.
  ~SmallPsa() {
    data.boneNames = nullptr;
    data.boneCount = 0;
    data.animations = nullptr;
    data.animationCount = 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TrackRemoval> removals;
  TrackConfigFault fault;
  if (!ParseTrackConfig(reinterpret_cast<const char*>(data), size, &removals, &fault)) {
    if (fault.line == 0 || fault.reason.empty() || !removals.empty()) std::abort();
    return 0;
  }
  for (const TrackRemoval& removal : removals) {
    if (removal.sequence.empty() || removal.parts == 0 || removal.parts > kRemoveAll || removal.line == 0) std::abort();
  }
  SmallPsa psa;
  RemovedTracks removed;
  if (!ResolveTrackRemovals(removals, psa.data, &removed, &fault)) {
    if (fault.reason.empty() || !removed.parts.empty()) std::abort();
    return 0;
  }
  if (!removed.parts.empty() && removed.parts.size() != 6) std::abort();
  return 0;
}
