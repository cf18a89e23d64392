// Which frames of a DPM model a contact sheet shows: by default the base
// frame and frames spread evenly over the rest, or a list given by the user:
// "0,10-20,97" (indices and ranges) and animation names ("run": every frame
// named run_<k>) or whole frame names ("run_3"), each as stored in the model
// or as the .qh file's symbols name it ("walk_fast" for "walk-fast"). Blanks
// around an item are left out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dpm_model.h"

namespace om::preview {

inline constexpr uint32_t kDefaultTileCount = 16;
// More tiles than this are refused: a sheet of them would show nothing.
inline constexpr uint32_t kMaxTileCount = 256;

// Frame 0 and up to kDefaultTileCount - 1 frames spread evenly over 1 ..
// frameCount - 1 (all frames when there are kDefaultTileCount or fewer).
std::vector<uint32_t> DefaultFrames(uint32_t frameCount);

// Parses a --frames list against the model's frame names; false with a
// message naming the item that selects nothing or names no frame.
bool ParseFrameList(const std::string& list, const om::dpm::Model& model, std::vector<uint32_t>* frames,
                    std::string* error);

}  // namespace om::preview
