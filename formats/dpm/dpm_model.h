// A whole DPM model in memory, as read from a file or as a test builds it:
// the header, the bone records, each mesh with its blocks and each frame
// with its bone poses. Indices and bone numbers are kept as stored; the
// reader checks only what it needs to read the file (dpm_checks.h checks
// what engines check).
#pragma once
#include <cstdint>
#include <vector>

#include "dpm_format.h"

namespace om::dpm {

struct Mesh {
  MeshEntry entry;
  // vertexCount + 1 entries: vertex v's influences are influences[firstInfluence[v]
  // .. firstInfluence[v + 1]).
  std::vector<uint32_t> firstInfluence{0};
  std::vector<Influence> influences;
  std::vector<float> textureCoordinates;  // u, v per vertex
  std::vector<uint32_t> indices;          // three per triangle, as stored
  std::vector<uint32_t> groupIds;         // one per triangle

  uint32_t VertexCount() const { return static_cast<uint32_t>(firstInfluence.size() - 1); }
  uint32_t TriangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

struct Frame {
  FrameEntry entry;
  std::vector<BonePose> poses;  // one per bone, in bone order
};

struct Model {
  Header header;
  std::vector<BoneRecord> bones;
  std::vector<Mesh> meshes;
  std::vector<Frame> frames;
};

}  // namespace om::dpm
