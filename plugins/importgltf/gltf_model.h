// The imported model in its final form, in our model space (after `axes` and
// `scale`) and in the float values the resources store: the skeleton, the
// points with their weight blends, one mesh per material, and the sampled
// animations. The import fills it completely before anything is written to
// the project, so a refused file leaves the project as it was. The tables
// that grow with the mesh or the frames are LargeVectors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gltf_large_memory.h"

struct ModelBone {
  std::string name;
  int32_t parent = -1;  // an earlier bone, or -1 for a root
  float position[3];    // relative to the parent
  float rotation[4];    // x, y, z, w relative to the parent, w >= 0
};

struct ModelInfluence {
  uint32_t bone;
  float weight;
};

// The distinct weight lists of the points, numbered by first use.
struct ModelBlends {
  LargeVector<uint32_t> first;  // per blend: its first influence; one more entry marks the end
  LargeVector<ModelInfluence> influences;
  uint32_t Count() const { return first.empty() ? 0 : static_cast<uint32_t>(first.size() - 1); }
};

struct ModelMesh {
  std::string texture;
  LargeVector<uint32_t> vertexPoints;  // per vertex: its point
  LargeVector<float> uv;               // per vertex: u, v
  LargeVector<float> normals;          // per vertex: x, y, z; empty when the file has none for this mesh
  LargeVector<uint32_t> corners;       // per triangle: 3 vertices, in the order the resources store them
};

// One frame of one bone: position x, y, z and rotation x, y, z, w relative to the parent.
struct ModelPose {
  float values[7];
};

struct ModelAnimation {
  std::string name;
  uint32_t frameCount = 0;
  float rate = 0;
  LargeVector<ModelPose> poses;  // bone-major: bone b in frame f at b * frameCount + f
};

struct GltfModel {
  std::vector<ModelBone> bones;
  LargeVector<float> points;          // x, y, z per point
  LargeVector<uint32_t> pointBlend;   // per point
  ModelBlends blends;
  std::vector<ModelMesh> meshes;
  std::vector<ModelAnimation> animations;
  std::vector<std::string> warnings;  // printed after a successful import
};
