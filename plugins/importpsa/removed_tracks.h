// The removals of a track config matched against the PSA file they belong to:
// per animation and bone, which parts of the track carry no data. The
// importer marks those parts of the track, and the converter leaves them at
// the bone's bind pose (the skeleton is not known before the conversion).
#pragma once
#include <cstdint>
#include <vector>

#include "psa_data.h"
#include "track_config.h"

struct RemovedTracks {
  std::vector<uint8_t> parts;  // RemovedParts of (animation a, bone b) at a * bone count + b; empty: none
  uint32_t trackCount = 0;     // tracks with any part removed
};

// Matches every removal by sequence name (every animation of that name) and
// track index. False with `fault` at the first removal that names no
// animation of the file or a track past its bone count; `removed` is then empty.
bool ResolveTrackRemovals(const std::vector<TrackRemoval>& removals, const PsaData& psa, RemovedTracks* removed,
                          TrackConfigFault* fault);
