// The DPM frame numbers: frame 0 is the reference frame (the bind pose), and
// animation a holds the frames from 1 + the frames of the animations before
// it, one per animation frame. Every part of the converter that numbers
// frames (the frame pass, the writer's frame names, the file size, the side
// files and the summary) reads them here.
#pragma once
#include <cstdint>
#include <vector>

#include "animation_pack.h"

namespace ORVA {

class FrameNumbering {
 public:
  static constexpr uint64_t kReferenceFrame = 0;

  // The frame counts of the animations in DPM frame order.
  explicit FrameNumbering(const std::vector<uint32_t>& frameCounts);
  // The bound animations.
  explicit FrameNumbering(const SequenceSet& sequences);
  // The animations of a pack before they are bound (the same numbers, as the
  // bindings follow the pack's order).
  explicit FrameNumbering(const AnimationPack& pack);

  // DPM frames, the reference frame included.
  uint64_t Total() const { return total_; }
  uint32_t AnimationCount() const { return static_cast<uint32_t>(starts_.size()); }
  // The first frame of animation a (where the next one starts, for an
  // animation without frames).
  uint64_t Start(uint32_t a) const { return starts_[a]; }

  // Where a frame after the reference frame lies: its animation and its
  // frame within it.
  struct Place {
    uint32_t animation;
    uint32_t frame;
  };
  // `index` is from 1 to Total() - 1.
  Place Locate(uint64_t index) const;

 private:
  std::vector<uint64_t> starts_;  // first frame of each animation
  uint64_t total_ = 1;
};

}  // namespace ORVA
