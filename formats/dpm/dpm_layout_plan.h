// Where every part of a DPM file goes, worked out from the counts alone: the
// writer places each part at its planned offset, and the size check before
// writing uses the same plan, so the two cannot disagree. Parts follow in
// this project's order (see dpm_format.h).
//
// Sizes are 64-bit and stop growing at kSaturatedSize, so a plan for counts
// far beyond what a file can hold never wraps; compare FileSize() with
// kMaxFileSize before writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dpm_format.h"

namespace om::dpm {

inline constexpr uint64_t kSaturatedSize = 1ull << 62;

struct MeshCounts {
  uint64_t vertices = 0;
  uint64_t influences = 0;  // over all vertices of the mesh
  uint64_t triangles = 0;
};

struct LayoutCounts {
  uint64_t bones = 0;
  std::vector<MeshCounts> meshes;
  uint64_t frames = 0;  // the reference frame included
};

struct MeshPlacement {
  uint64_t vertices = 0;
  uint64_t textureCoordinates = 0;
  uint64_t indices = 0;
  uint64_t groupIds = 0;
};

class LayoutPlan {
 public:
  explicit LayoutPlan(const LayoutCounts& counts);

  uint64_t BonesOffset() const { return bones_; }
  const MeshPlacement& Mesh(size_t i) const { return meshes_[i]; }
  // Mesh i's table entry: its counts and the planned offsets of its blocks
  // (the shader name is stored separately).
  MeshEntry MeshEntryOf(size_t i, uint32_t vertexCount, uint32_t triangleCount) const;
  // The bone pose block of frame f (f below the frame count).
  uint64_t PosesOffset(uint64_t frame) const;
  uint64_t FramesOffset() const { return frames_; }
  uint64_t MeshesOffset() const { return meshTable_; }
  uint64_t FileSize() const { return fileSize_; }
  // True when every offset fits the 32-bit fields of the format.
  bool FitsFormat() const;

 private:
  uint64_t bones_ = 0;
  std::vector<MeshPlacement> meshes_;
  uint64_t poses_ = 0;
  uint64_t poseBlockSize_ = 0;
  uint64_t frames_ = 0;
  uint64_t meshTable_ = 0;
  uint64_t fileSize_ = 0;
};

}  // namespace om::dpm
