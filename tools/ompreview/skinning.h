// Skins a DPM model's vertices by one frame's bone poses the way engines do:
// each bone's model matrix is its parent's times its own pose, and a vertex
// is the sum over its influences of the bone matrix applied to the
// influence's weighted origin (with the weight as w) and weighted normal.
#pragma once
#include <vector>

#include "dpm_model.h"

namespace om::preview {

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Positions and normals of every vertex of every mesh, meshes one after the other.
struct SkinnedFrame {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // not normalised
};

// Precondition: CheckModel(model).Drawable() (parents come first, bone
// numbers are in range) and frame < model.frames.size().
void SkinFrame(const om::dpm::Model& model, uint32_t frame, SkinnedFrame* out);

}  // namespace om::preview
