// Warnings about animations that do not fit the skeleton: tracks that name no
// bone and bones without a track. The conversion goes on; the user learns
// that the animation file may not be made for this model.
#pragma once
#include <string>
#include <vector>

#include "animation_pack.h"

namespace ORVA {

// Names shown per kind; the rest are counted.
constexpr uint32_t kFitNamesShown = 5;

// One warning per animation that does not fit, in animation order: its first
// line, then a detail line per kind of misfit (without "Warning: ").
std::vector<std::string> AnimationFitWarnings(const SequenceSet& sequences);

}  // namespace ORVA
