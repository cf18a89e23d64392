/*
 * Turns a track config's removals into one RemovedParts byte per animation and bone, looks
 * animations up by name, and counts the tracks that lose any part.
 */
#include "removed_tracks.h"

#include <string>
#include <unordered_map>
#include <utility>

bool ResolveTrackRemovals(const std::vector<TrackRemoval>& removals, const PsaData& psa, RemovedTracks* removed,
                          TrackConfigFault* fault) {
  *removed = RemovedTracks();
  // With no removals, parts stays empty, which stands for none.
  if (removals.empty()) return true;
  std::unordered_map<std::string, std::vector<uint32_t>> byName;
  // Duplicate names collect every index, so one removal hits all animations of that name.
  for (uint32_t a = 0; a < psa.animationCount; ++a) byName[psa.animations[a].name].push_back(a);
  // No larger than the keys already read: every animation has a frame or more.
  std::vector<uint8_t> parts(static_cast<size_t>(psa.animationCount) * psa.boneCount, 0);
  for (const TrackRemoval& removal : removals) {
    const auto found = byName.find(removal.sequence);
    if (found == byName.end()) {
      fault->line = removal.line;
      fault->reason = "no animation of the PSA file is named \"" + removal.sequence + "\"";
      return false;
    }
    if (removal.track >= psa.boneCount) {
      fault->line = removal.line;
      fault->reason = "track " + std::to_string(removal.track) + " of \"" + removal.sequence +
                      "\" does not exist: the PSA file has " + std::to_string(psa.boneCount) + " tracks per animation";
      return false;
    }
    // Parts are ORed, so repeated removals of a track combine. With 3 bones, track 1 of animation
    // 1 is entry 4.
    for (uint32_t a : found->second) parts[static_cast<size_t>(a) * psa.boneCount + removal.track] |= removal.parts;
  }
  for (uint8_t p : parts) removed->trackCount += p != 0;
  // Moved only after every removal has matched, so a fault leaves removed reset.
  removed->parts = std::move(parts);
  return true;
}
