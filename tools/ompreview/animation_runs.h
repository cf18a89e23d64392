// The animations of a DPM model as omrf2dpm numbers them: frame 0 is the
// reference pose, then the frames of each animation in turn, frame k of an
// animation named <animation>_<k>. A new run starts where k is 0 again, the
// name changes or k skips. Each run also gets the name its symbols carry in
// the .qh and .qc files: every byte other than a letter, digit or '_' becomes
// '_', and a name already taken (MESH, the reference pose's, or an earlier
// run's) gets _2, _3, ... after it, as omrf2dpm names them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dpm_model.h"

namespace om::preview {

// The reference pose's name in the side files' symbols.
inline constexpr char kReferenceSymbol[] = "MESH";

struct AnimationRun {
  std::string stored;  // the name in the frame names
  std::string symbol;  // the name in the side files' symbols
  uint32_t first = 0;  // index of frame 0 of the run
  uint32_t count = 0;
};

std::vector<AnimationRun> AnimationRuns(const om::dpm::Model& model);

}  // namespace om::preview
