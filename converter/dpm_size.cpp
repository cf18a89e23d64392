// The size of a DPM file before it is written, so that a model whose file
// would pass what 32-bit offsets address is refused before any byte is out.
#include "dpm_layout.h"
#include "dpm_writer.h"

namespace ORVA {

namespace {

// Sums that stop growing at a value beyond any file size we accept.
class SizeSum {
 public:
  void Add(uint64_t count, uint64_t size) {
    if (count != 0 && size > kCeiling / count) {
      total_ = kCeiling;
      return;
    }
    total_ += count * size;
    if (total_ > kCeiling) total_ = kCeiling;
  }
  uint64_t Total() const { return total_; }

 private:
  static constexpr uint64_t kCeiling = 1ull << 62;
  uint64_t total_ = 0;
};

}  // namespace

uint64_t PredictDpmSize(const Skeleton& skeleton, const MeshGroup& group, const AnimationPack& pack) {
  const uint64_t bones = skeleton.BoneCount();
  uint64_t frames = 1;
  for (uint32_t a = 0; a < pack.Count(); ++a) frames += pack.Sequence(a).FrameCount();
  SizeSum size;
  size.Add(1, kDpmHeaderSize);
  size.Add(bones, kDpmBoneRecordSize);
  for (uint32_t i = 0; i < group.MeshCount(); ++i) {
    const Mesh& mesh = group.GetMesh(i);
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
      const uint32_t blend = mesh.blendIndices[v];
      const uint64_t influences = blend < group.blendWeightCount.Count() ? group.blendWeightCount[blend] : 0;
      size.Add(1, 4);
      size.Add(influences, kDpmInfluenceSize);
    }
    size.Add(mesh.VertexCount(), kDpmTextureCoordinateSize);
    size.Add(mesh.TriangleCount(), kDpmTriangleSize + kDpmGroupIdSize);
  }
  size.Add(frames, bones * kDpmBonePoseSize + kDpmFrameEntrySize);
  size.Add(group.MeshCount(), kDpmMeshEntrySize);
  return size.Total();
}

}  // namespace ORVA
