// Writes a whole in-memory Model as DPM file bytes, in this project's part
// order (dpm_layout_plan.h). Counts, offsets and the file size come from the
// model's contents and the plan; the bounds, radii and type are taken from
// the model's header as they are. Used for hand-made test files and tools;
// the converter streams its own output with the same records and plan.
#pragma once
#include <cstdint>
#include <vector>

#include "dpm_model.h"

namespace om::dpm {

// Precondition: every mesh's firstInfluence has vertex + 1 entries, two
// texture coordinates per vertex, three indices and one group id per
// triangle, every frame one pose per bone; the file fits kMaxFileSize.
std::vector<uint8_t> WriteModel(const Model& model);

}  // namespace om::dpm
