// The mesh side of a skinned model: points with their weight blends, and the
// mesh sections (vertices selecting points, triangles, normals, texture
// layers). Built once by LoadMeshGroup and read only afterwards; meshes and
// layers live inside their group and point back to their owners.
#pragma once
#include <cstdint>

#include "bone_transform.h"
#include "load_boundary.h"
#include "orl.h"
#include "weight_sort.h"

namespace ORVA {

// Bits given to LoadMeshGroup.
enum MeshLoadFlags : uint32_t {
  kLoadTangentFrames = 0x01,     // tangent frames of each texture (needs kLoadNormals)
  kLoadNoBitangents = 0x02,      // tangents and handedness only
  kLoadNormals = 0x04,
  kLoadTextures = 0x08,
  kLoadTextureCoordinates = 0x10,
  kLoadPositions = 0x20,         // copy every vertex's point into the mesh
  kLoadFirstTextureOnly = 0x40,
  kLoadBlendTables = 0x80,       // blend first-weight and weight-count tables
};
// What the converter asks for: blend tables, positions, texture coordinates,
// all textures and normals; no tangent frames.
inline constexpr uint32_t kConverterMeshLoadFlags =
    kLoadBlendTables | kLoadPositions | kLoadTextureCoordinates | kLoadTextures | kLoadNormals;  // 0xBC

enum MeshFlags : uint32_t { kMeshHasNormals = 0x01 };
enum TextureLayerFlags : uint32_t {
  kLayerHasBitangents = 0x01,
  kLayerHasTangents = 0x02,
  kLayerHasTextureCoordinates = 0x04,
};

struct TextureCoordinate {
  float u, v;
};

struct Triangle {
  uint32_t corner[3];
};

class Mesh;
class MeshGroup;

class TextureLayer {
 public:
  uint32_t flags = 0;
  Mesh* mesh = nullptr;
  OXP::orlString name;
  OXP::orlVector<TextureCoordinate> textureCoordinates;
  OXP::orlVector<Vector4> tangents;
  OXP::orlVector<float> handedness;
  OXP::orlVector<Vector4> bitangents;
};

class Mesh {
 public:
  uint32_t VertexCount() const { return pointIndices.Count(); }
  uint32_t TriangleCount() const { return triangles.Count(); }
  bool HasNormals() const { return (flags & kMeshHasNormals) != 0; }
  uint32_t LayerCount() const { return layers.Count(); }

  uint32_t flags = 0;
  MeshGroup* group = nullptr;
  OXP::orlVector<uint32_t> pointIndices;
  OXP::orlVector<uint32_t> blendIndices;
  OXP::orlVector<Vector4> positions;
  OXP::orlVector<Triangle> triangles;
  OXP::orlVector<Vector4> normals;
  OXP::orlVector<TextureLayer> layers;
};

class MeshGroup {
 public:
  uint32_t MeshCount() const { return meshes.Count(); }
  const Mesh& GetMesh(uint32_t i) const { return meshes[i]; }
  uint32_t PointCount() const { return points.Count(); }
  uint32_t BlendCount() const { return blendCount; }
  uint32_t BindingCount() const { return bindings.Count(); }

  OXP::orlString skeletonName;
  uint32_t blendCount = 0;
  OXP::orlVector<uint32_t> blendFirstWeight;
  OXP::orlVector<uint32_t> blendWeightCount;
  OXP::orlVector<Mesh> meshes;
  OXP::orlVector<Vector4> points;  // w = 1: the loader sets it, and the frame pass relies on it
  OXP::orlVector<OXP::orlString> bindings;
  OXP::orlVector<WeightRecord> weights;
  OXP::orlVector<uint32_t> pointBlends;
};

// Reads the model's points (the 3DPoints named resourceName; none: the first
// of the file) with their skinning, and every TriangleMesh owned by
// resourceName (all of them for none; container_models.h). Malformed data
// gives the library's message, the byte offset, the record (and entry) and
// the reason.
Loaded<MeshGroup> LoadMeshGroup(const uint8_t* bytes, uint32_t size, const char* resourceName, uint32_t flags);

// Decodes a compressed normal (azimuth, inclination), the inverse of the
// normal generator's encoding, with its float32 roundings.
Vector4 DecodeCompressedNormal(uint16_t azimuth, uint16_t inclination);

}  // namespace ORVA
