// The side files of a conversion, made from the base name and the animations
// in DPM frame order alone: the frame numbers depend only on the frame
// counts, so the files need nothing of the sampled frames.
//
//   .qh           a C header with one #define per frame and per animation
//   .qc           one $frame line for the reference frame and per animation
//   .framegroups  one line per animation for engines that play frame groups
//
// Symbols are valid C identifiers whatever the names: every byte that is not
// an ASCII letter, digit or underscore becomes '_', and a symbol that would
// start with a digit gets a leading '_'. An animation whose symbols would
// repeat an earlier one's (or the reference frame's MESH) gets "_2", "_3",
// ... and a warning.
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

// The base name as the first part of every symbol.
std::string BaseSymbol(const std::string& baseName);

struct SideFileTexts {
  std::string header;       // .qh
  std::string qc;           // .qc
  std::string framegroups;  // .framegroups
  std::vector<std::string> warnings;  // one per renamed animation, without "Warning: "
};

// Every file whole.
SideFileTexts MakeSideFiles(const std::string& baseName, const std::vector<AnimationFrames>& animations);

// The frame rate in fixed notation with the fewest decimals that read back
// as the same float.
std::string RateText(float rate);

}  // namespace ORVA
