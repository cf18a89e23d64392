// The hand-made skinned model most glTF tests start from: a quad of four
// vertices on two joints, small enough to work out every DPM value by hand.
//
//   nodes   0 "root" (joint, at the origin)
//           1 "tip"  (joint, child of root, translation (0, 2, 0))
//           2 "quad" (mesh 0, skin 0)
//   skin 0  joints [tip, root] (tip first, so the import must put the parent
//           first), inverse bind matrices [T(0, -2, 0), identity]
//   mesh 0  one triangle list (0 1 2, 0 2 3) with material 0 "quad_skin":
//           vertex  position    uv      influences
//           v0      (-1, 0, 0)  (0, 1)  root 1
//           v1      ( 1, 0, 0)  (1, 1)  root 1
//           v2      ( 1, 4, 0)  (1, 0)  tip 0.75, root 0.25
//           v3      (-1, 4, 0)  (0, 0)  tip 1
//           every normal (0, 0, 1)
// The texture coordinates are unique, so a test finds a vertex by them.
#pragma once
#include "gltf_writer.h"

inline constexpr int kRootNode = 0;
inline constexpr int kTipNode = 1;
inline constexpr int kQuadNode = 2;

// How each of the quad's accessors is stored; the values stay the same.
struct QuadForms {
  gltf::AccessorForm position;
  gltf::AccessorForm normal;
  gltf::AccessorForm texcoord;
  gltf::AccessorForm joints = gltf::Stored(gltf::kUnsignedByte);
  gltf::AccessorForm weights;
  gltf::AccessorForm indices = gltf::Stored(gltf::kUnsignedShort);
  bool withNormals = true;
};

// The accessor indices of the quad's document.
struct QuadAccessors {
  int position = -1;
  int normal = -1;
  int texcoord = -1;
  int joints = -1;
  int weights = -1;
  int indices = -1;
  int inverseBind = -1;
};

gltf::Document TwoBoneQuad(const QuadForms& forms = {}, QuadAccessors* accessors = nullptr);

// 4x4 column-major matrices for nodes and inverse bind matrices.
std::array<double, 16> Translation(double x, double y, double z);
