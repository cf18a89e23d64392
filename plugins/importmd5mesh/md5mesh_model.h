// The parsed form of an MD5 mesh file: joints with their bind-pose matrices,
// meshes, and the global vertex, triangle and weight arrays (meshes one after
// another). The parser fills it completely before anything is written to the
// project, so a rejected file leaves the project untouched.
#pragma once
#include <cstdint>

#include "orl_string.h"
#include "orl_vector.h"

// A 3 x 4 affine matrix [R | t] applied to column vectors.
typedef double Md5Matrix[3][4];

struct Md5Joint {
  OXP::orlString name;
  int32_t parent = -1;    // index of the parent joint, -1 for a root
  double rotation[4];     // x, y, z from the file, w rebuilt
  double position[3];     // from the file
  Md5Matrix object;       // bind pose in model space: [R(q) | position]
  Md5Matrix inverse;      // rigid inverse of object
  Md5Matrix relative;     // bind pose relative to the parent
};

struct Md5Mesh {
  OXP::orlString shader;
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  uint32_t weightCount = 0;
  uint32_t firstVertex = 0;    // global index of the mesh's first vertex
  uint32_t firstTriangle = 0;  // global index of the mesh's first triangle
};

// The values a vertex passes on unchanged are kept as the floats they are
// written as (read as the nearest double, then rounded once): a model has
// many vertices, and their array is a large part of the import's memory.
struct Md5Vertex {
  float u, v;
  uint64_t firstWeight;  // global index: the file's value plus the earlier meshes' weights
  uint32_t weightCount;
  uint32_t mesh;
  uint32_t textOffset;  // where the entry's index stands in the text, for messages
  float normal[3];      // baked normal, only with the baked-normal extension
  float position[3];    // bind-pose position (summed in doubles), computed after the last mesh
};

struct Md5Triangle {
  uint32_t corner[3];  // vertex indices local to the mesh
};

struct Md5Weight {
  uint32_t joint;
  double bias;
  double position[3];
};

struct Md5MeshModel {
  OXP::orlVector<Md5Joint> joints;
  OXP::orlVector<Md5Mesh> meshes;
  // The global arrays grow mesh by mesh; their used counts are kept apart from
  // the vectors' capacities.
  OXP::orlVector<Md5Vertex> vertices;
  OXP::orlVector<Md5Triangle> triangles;
  OXP::orlVector<Md5Weight> weights;
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  uint32_t weightCount = 0;
};
