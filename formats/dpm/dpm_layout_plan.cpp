/*
 * Computes the offset of every DPM part from the counts alone. It walks a saturating position
 * forward from the end of the 80-byte header, in the order the parts are written. Each Take
 * returns where its part begins and moves past it, so the final position is the file size.
 */
#include "dpm_layout_plan.h"

#include "dpm_format.h"

namespace om::dpm {

namespace {

// A file position that stops growing at kSaturatedSize.
class Cursor {
 public:
  explicit Cursor(uint64_t start) : position_(start) {}
  // Moves past count parts of size bytes each; answers where they start.
  uint64_t Take(uint64_t count, uint64_t size) {
    const uint64_t start = position_;
    // Dividing instead of multiplying detects a product that would overflow. Otherwise the
    // position and the product are each at most 2^62, so their sum fits in 64 bits and is then
    // clamped. Starting from 80, Take(3, 40) returns 80 and leaves the position at 200.
    if (count != 0 && size > kSaturatedSize / count) {
      position_ = kSaturatedSize;
    } else {
      position_ += count * size;
      if (position_ > kSaturatedSize) position_ = kSaturatedSize;
    }
    return start;
  }
  uint64_t Position() const { return position_; }

 private:
  uint64_t position_;
};

uint64_t SaturatedProduct(uint64_t a, uint64_t b) {
  if (a != 0 && b > kSaturatedSize / a) return kSaturatedSize;
  return a * b;
}

}  // namespace

LayoutPlan::LayoutPlan(const LayoutCounts& counts) {
  Cursor at(kHeaderSize);
  bones_ = at.Take(counts.bones, kBoneRecordSize);
  meshes_.reserve(counts.meshes.size());
  for (const MeshCounts& mesh : counts.meshes) {
    MeshPlacement place;
    // The vertex block holds a 4-byte count per vertex plus 32 bytes per influence. Both Takes
    // advance the position, but only the start of the block is kept.
    place.vertices = at.Take(mesh.vertices, kInfluenceCountSize);
    at.Take(mesh.influences, kInfluenceSize);
    place.textureCoordinates = at.Take(mesh.vertices, kTextureCoordinateSize);
    place.indices = at.Take(mesh.triangles, kTriangleSize);
    place.groupIds = at.Take(mesh.triangles, kGroupIdSize);
    meshes_.push_back(place);
  }
  poseBlockSize_ = SaturatedProduct(counts.bones, kBonePoseSize);
  poses_ = at.Take(counts.frames, poseBlockSize_);
  frames_ = at.Take(counts.frames, kFrameEntrySize);
  meshTable_ = at.Take(counts.meshes.size(), kMeshEntrySize);
  fileSize_ = at.Position();
}

uint64_t LayoutPlan::PosesOffset(uint64_t frame) const {
  const uint64_t offset = poses_ + SaturatedProduct(frame, poseBlockSize_);
  return offset > kSaturatedSize ? kSaturatedSize : offset;
}

MeshEntry LayoutPlan::MeshEntryOf(size_t i, uint32_t vertexCount, uint32_t triangleCount) const {
  MeshEntry entry;
  entry.vertexCount = vertexCount;
  entry.triangleCount = triangleCount;
  // The casts keep only the low 32 bits, so these offsets are exact only when FitsFormat holds.
  entry.verticesOffset = static_cast<uint32_t>(meshes_[i].vertices);
  entry.textureCoordinatesOffset = static_cast<uint32_t>(meshes_[i].textureCoordinates);
  entry.indicesOffset = static_cast<uint32_t>(meshes_[i].indices);
  entry.groupIdsOffset = static_cast<uint32_t>(meshes_[i].groupIds);
  return entry;
}

bool LayoutPlan::FitsFormat() const { return fileSize_ <= kMaxFileSize; }

}  // namespace om::dpm
