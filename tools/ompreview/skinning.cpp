/*
 * Poses one frame: bone poses are chained from parent to child into model-space 3x4 matrices, and
 * each vertex is then summed from its influences through them.
 */
#include "skinning.h"

namespace om::preview {

namespace {

using Matrix = om::dpm::BonePose;

// Composes 3x4 affine matrices as if each had a fourth row of 0 0 0 1. For example, translations
// (0,0,2) and (0,0,1) with no rotation give (0,0,3).
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      float value = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
      if (c == 3) value += a.m[r][3];
      out.m[r][c] = value;
    }
  }
  return out;
}

}  // namespace

void SkinFrame(const om::dpm::Model& model, uint32_t frame, SkinnedFrame* out) {
  const std::vector<om::dpm::BonePose>& poses = model.frames[frame].poses;
  std::vector<Matrix> bones(poses.size());
  // Index order works only because each parent's index is below its child's, so bones[parent] is
  // already composed.
  for (size_t b = 0; b < poses.size(); ++b) {
    const int32_t parent = model.bones[b].parent;
    bones[b] = parent < 0 ? poses[b] : Multiply(bones[parent], poses[b]);
  }
  out->positions.clear();
  out->normals.clear();
  for (const om::dpm::Mesh& mesh : model.meshes) {
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
      Vec3 p, n;
      // p and n start at zero, so a vertex with an empty influence range ends up at the origin.
      for (uint32_t j = mesh.firstInfluence[v]; j < mesh.firstInfluence[v + 1]; ++j) {
        const om::dpm::Influence& influence = mesh.influences[j];
        const Matrix& m = bones[influence.bone];
        const float* o = influence.origin;
        const float* d = influence.normal;
        // Only the translation is scaled by weight, since the origin is stored already weighted:
        // origin (0,-1,0) with weight 1 on a bone at z = 2 gives (0,-1,2).
        p.x += m.m[0][0] * o[0] + m.m[0][1] * o[1] + m.m[0][2] * o[2] + m.m[0][3] * influence.weight;
        p.y += m.m[1][0] * o[0] + m.m[1][1] * o[1] + m.m[1][2] * o[2] + m.m[1][3] * influence.weight;
        p.z += m.m[2][0] * o[0] + m.m[2][1] * o[1] + m.m[2][2] * o[2] + m.m[2][3] * influence.weight;
        // Normals take only the 3x3 part, because translation does not move a direction.
        n.x += m.m[0][0] * d[0] + m.m[0][1] * d[1] + m.m[0][2] * d[2];
        n.y += m.m[1][0] * d[0] + m.m[1][1] * d[1] + m.m[1][2] * d[2];
        n.z += m.m[2][0] * d[0] + m.m[2][1] * d[1] + m.m[2][2] * d[2];
      }
      out->positions.push_back(p);
      out->normals.push_back(n);
    }
  }
}

}  // namespace om::preview
