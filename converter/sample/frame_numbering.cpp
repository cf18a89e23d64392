/*
 * Gives each animation its first DPM frame as a running sum of frame counts starting at 1. A frame
 * number is mapped back to its animation and frame by a binary search over those starts.
 */
#include "frame_numbering.h"

#include <algorithm>

namespace ORVA {

namespace {

template <typename CountOf>
void Number(uint32_t animations, CountOf countOf, std::vector<uint64_t>* starts, uint64_t* total) {
  starts->resize(animations);
  uint64_t next = 1;
  for (uint32_t a = 0; a < animations; ++a) {
    (*starts)[a] = next;
    // Counts {3, 0, 2} give starts {1, 4, 4} and a total of 6.
    next += countOf(a);
  }
  *total = next;
}

}  // namespace

FrameNumbering::FrameNumbering(const std::vector<uint32_t>& frameCounts) {
  Number(static_cast<uint32_t>(frameCounts.size()), [&](uint32_t a) { return frameCounts[a]; }, &starts_, &total_);
}

FrameNumbering::FrameNumbering(const SequenceSet& sequences) {
  Number(sequences.Count(), [&](uint32_t a) { return sequences.Binding(a).animation->FrameCount(); }, &starts_,
         &total_);
}

FrameNumbering::FrameNumbering(const AnimationPack& pack) {
  Number(pack.Count(), [&](uint32_t a) { return pack.Sequence(a).FrameCount(); }, &starts_, &total_);
}

FrameNumbering::Place FrameNumbering::Locate(uint64_t index) const {
  // The last animation starting at or before the frame (animations without
  // frames start where the next one does).
  const size_t a = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin()) - 1;
  // For starts {1, 4, 4} and index 4, upper_bound lands past both 4s, so a = 2 and frame 0; the
  // empty animation 1 is skipped.
  return Place{static_cast<uint32_t>(a), static_cast<uint32_t>(index - starts_[a])};
}

}  // namespace ORVA
