// The header (.qh) and qc side files of a conversion, made from the base name
// and the animations in DPM frame order alone: the frame numbers depend only
// on the frame counts, so the files need nothing of the sampled frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "animation_pack.h"

namespace ORVA {

// One animation as the side files number it.
struct AnimationFrames {
  std::string name;
  uint32_t frameCount = 0;
  float frameRate = 0.0f;
};

// The bound animations in DPM frame order.
std::vector<AnimationFrames> AnimationFramesOf(const SequenceSet& sequences);

struct SideFileTexts {
  std::string header;  // .qh
  std::string qc;      // .qc
};

// Both files whole: the opening, the reference frame, one block per animation
// and (header only) the closing guard.
SideFileTexts MakeSideFiles(const std::string& baseName, const std::vector<AnimationFrames>& animations);

}  // namespace ORVA
