// The counts that place every part of a model's DPM file, and the file's
// size before it is written, so that a model whose file would pass what
// 32-bit offsets address is refused before any byte is out. The writer
// places its parts by the same plan.
#include "dpm_writer.h"

namespace ORVA {

om::dpm::LayoutCounts DpmLayoutCounts(const Skeleton& skeleton, const MeshGroup& group, uint64_t frameCount) {
  om::dpm::LayoutCounts counts;
  counts.bones = skeleton.BoneCount();
  counts.frames = frameCount;
  counts.meshes.reserve(group.MeshCount());
  for (uint32_t i = 0; i < group.MeshCount(); ++i) {
    const Mesh& mesh = group.GetMesh(i);
    om::dpm::MeshCounts meshCounts;
    meshCounts.vertices = mesh.VertexCount();
    meshCounts.triangles = mesh.TriangleCount();
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
      const uint32_t blend = mesh.blendIndices[v];
      if (blend < group.blendWeightCount.Count()) meshCounts.influences += group.blendWeightCount[blend];
    }
    counts.meshes.push_back(meshCounts);
  }
  return counts;
}

uint64_t PredictDpmSize(const Skeleton& skeleton, const MeshGroup& group, const AnimationPack& pack) {
  return om::dpm::LayoutPlan(DpmLayoutCounts(skeleton, group, FrameNumbering(pack).Total())).FileSize();
}

}  // namespace ORVA
