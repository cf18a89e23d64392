// The glTF document in plain structures: what the import uses of the JSON,
// read in one pass that checks every kind, every count and every index
// against the list it points into, so the later steps can index without
// checking again. References that may be absent are -1. Parts of the format
// the import does not use (cameras, samplers, most of a material) are not
// read at all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gltf_json.h"

// Component types (the GL enums the format uses).
enum GltfComponentType : uint32_t {
  kGltfByte = 5120,
  kGltfUnsignedByte = 5121,
  kGltfShort = 5122,
  kGltfUnsignedShort = 5123,
  kGltfUnsignedInt = 5125,
  kGltfFloat = 5126,
};

// Bytes of one component of the type (1, 2 or 4).
uint32_t ComponentSize(uint32_t componentType);

struct GltfBuffer {
  std::string uri;  // empty: the GLB's BIN chunk
  uint64_t byteLength = 0;
  // Stands in for meshopt-compressed views only: never loaded, and only
  // compressed views may point into it.
  bool meshoptFallback = false;
};

// How a meshopt-compressed bufferView is decoded.
enum class GltfMeshoptMode { kAttributes, kTriangles, kIndices };
enum class GltfMeshoptFilter { kNone, kOctahedral, kQuaternion, kExponential };

// The compressed data of a bufferView (EXT_meshopt_compression). Decoded, it
// is count x byteStride bytes, the view's byteLength.
struct GltfMeshopt {
  uint32_t buffer = 0;
  uint64_t byteOffset = 0;
  uint64_t byteLength = 0;
  uint32_t byteStride = 0;
  uint64_t count = 0;
  GltfMeshoptMode mode = GltfMeshoptMode::kAttributes;
  GltfMeshoptFilter filter = GltfMeshoptFilter::kNone;
};

struct GltfBufferView {
  uint32_t buffer = 0;
  uint64_t byteOffset = 0;
  uint64_t byteLength = 0;
  uint32_t byteStride = 0;  // 0: tightly packed
  bool compressed = false;  // the bytes come from decoding `meshopt`
  GltfMeshopt meshopt;
};

struct GltfSparse {
  uint64_t count = 0;
  uint32_t indicesView = 0;
  uint64_t indicesOffset = 0;
  uint32_t indicesComponentType = 0;
  uint32_t valuesView = 0;
  uint64_t valuesOffset = 0;
};

struct GltfAccessor {
  int32_t bufferView = -1;  // -1: every element zero (before sparse values)
  uint64_t byteOffset = 0;
  uint32_t componentType = 0;
  bool normalized = false;
  uint64_t count = 0;
  uint32_t components = 0;  // 1 SCALAR, 2 VEC2, 3 VEC3, 4 VEC4, 4 MAT2, 9 MAT3, 16 MAT4
  std::string type;         // as written: "VEC3"
  bool sparse = false;
  GltfSparse sparseData;
};

struct GltfNode {
  std::string name;
  std::vector<uint32_t> children;
  int32_t mesh = -1;
  int32_t skin = -1;
  bool hasMatrix = false;
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major, as in the file
  double translation[3] = {0, 0, 0};
  double rotation[4] = {0, 0, 0, 1};  // x, y, z, w
  double scale[3] = {1, 1, 1};
};

// Primitive modes.
enum GltfMode : uint32_t {
  kGltfPoints = 0,
  kGltfLines = 1,
  kGltfLineLoop = 2,
  kGltfLineStrip = 3,
  kGltfTriangles = 4,
  kGltfTriangleStrip = 5,
  kGltfTriangleFan = 6,
};

struct GltfPrimitive {
  int32_t position = -1;
  int32_t normal = -1;
  int32_t texcoord = -1;
  int32_t joints[2] = {-1, -1};
  int32_t weights[2] = {-1, -1};
  int32_t indices = -1;
  int32_t material = -1;
  uint32_t mode = kGltfTriangles;
  bool hasTargets = false;  // morph targets (skipped)
};

struct GltfMesh {
  std::string name;
  std::vector<GltfPrimitive> primitives;
};

struct GltfSkin {
  std::string name;
  int32_t inverseBindMatrices = -1;
  std::vector<uint32_t> joints;
};

struct GltfMaterial {
  std::string name;
  std::string baseColorImageStem;  // file stem (or name) of the base colour texture's image; may be empty
};

enum class GltfPath { kTranslation, kRotation, kScale, kWeights };
enum class GltfInterpolation { kStep, kLinear, kCubicSpline };

struct GltfChannel {
  uint32_t sampler = 0;
  int32_t node = -1;  // -1: no target node (the channel is passed over)
  GltfPath path = GltfPath::kTranslation;
};

struct GltfSampler {
  uint32_t input = 0;
  uint32_t output = 0;
  GltfInterpolation interpolation = GltfInterpolation::kLinear;
};

struct GltfAnimation {
  std::string name;
  std::vector<GltfChannel> channels;
  std::vector<GltfSampler> samplers;
};

struct GltfDocument {
  std::vector<GltfBuffer> buffers;
  std::vector<GltfBufferView> bufferViews;
  std::vector<GltfAccessor> accessors;
  std::vector<GltfNode> nodes;
  std::vector<GltfMesh> meshes;
  std::vector<GltfSkin> skins;
  std::vector<GltfMaterial> materials;
  std::vector<GltfAnimation> animations;
  // The nodes of the default scene (or of all root nodes when none is named).
  std::vector<uint32_t> sceneNodes;
  std::vector<int32_t> parent;  // per node: its parent, or -1
  bool meshQuantization = false;  // KHR_mesh_quantization in use
  bool meshopt = false;           // EXT_meshopt_compression in use
};

// Reads and checks the whole document. Refuses: a required extension the
// import does not implement (by name), a value of the wrong kind, a count or
// index out of range, a node with two parents or in a cycle, an accessor that
// does not fit its bufferView, a bufferView that does not fit its buffer
// (against byteLength; the buffers' real sizes are checked when loaded).
GltfDocument ReadGltfDocument(const JsonNode& root);
