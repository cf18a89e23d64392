// Builds glTF 2.0 documents for the tests, the fuzz seeds and the benchmark
// inputs: nodes, skins, meshes with primitives, materials and animations,
// their data in one little-endian binary buffer, written as a .gltf with a
// .bin beside it, as a .gltf with the buffer in a data: URI, or as a .glb.
//
// Every accessor is given its values as numbers and a form that says how they
// are stored (component type, normalized, byteStride with filler bytes, an
// offset inside the buffer view, sparse storage), so one set of values can be
// written in every form and must import the same. Each accessor gets a buffer
// view of its own (sparse ones two more). A view can be compressed with
// meshoptimizer's codecs (EXT_meshopt_compression): the compressed bytes go
// to the binary buffer, the view itself into a fallback buffer 1 without a
// uri or data. ToJson() answers the document as a
// JsonValue, which a test may change (a count, an index, a name) before it is
// written, to make a damaged file.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "json_value.h"

namespace gltf {

// Accessor component types, by their glTF codes.
inline constexpr int kByte = 5120;
inline constexpr int kUnsignedByte = 5121;
inline constexpr int kShort = 5122;
inline constexpr int kUnsignedShort = 5123;
inline constexpr int kUnsignedInt = 5125;
inline constexpr int kFloat = 5126;

// Primitive modes.
inline constexpr int kPoints = 0;
inline constexpr int kLines = 1;
inline constexpr int kTriangles = 4;
inline constexpr int kTriangleStrip = 5;
inline constexpr int kTriangleFan = 6;

// Bytes of one component of the type (0 for an unknown code).
uint32_t ComponentSize(int componentType);
// Components of one element of "SCALAR", "VEC2" ... "MAT4" (0 when unknown).
uint32_t ComponentCount(const std::string& elementType);

// How a buffer view is compressed with meshoptimizer (the extension's modes).
enum class Meshopt { kNone, kAttributes, kTriangles, kIndices };

struct AccessorForm {
  int componentType = kFloat;
  bool normalized = false;
  // 0: tightly packed (no byteStride member); else the stride of the buffer
  // view, the bytes between elements filled with 0xEE.
  uint32_t byteStride = 0;
  // The accessor's byteOffset inside its buffer view; the bytes before it are filler.
  uint32_t byteOffset = 0;
  // Writes min and max (required for POSITION and animation inputs).
  bool minMax = false;
  // Elements stored in the sparse section, in increasing order; the dense
  // base holds zeros in their place.
  std::vector<uint32_t> sparseIndices;
  int sparseIndexType = kUnsignedShort;
  // With sparse elements: no base buffer view at all (every other element
  // must then be 0).
  bool sparseWithoutBase = false;
  // The dense base view compressed in this mode (its elements padded to the
  // stride, which must suit the mode); the extension is listed as used.
  Meshopt meshopt = Meshopt::kNone;
  // "OCTAHEDRAL", "QUATERNION" or "EXPONENTIAL": the view holds what the
  // filter's decoder makes of the filter encoding of the stored elements,
  // read as floats (EXPONENTIAL, with filterBits of mantissa) or as signed
  // normalized integers of a quarter of the stride (the other two). With
  // kAttributes the view holds the filtered data compressed, with the filter
  // named, so both forms decode to the same bytes.
  std::string meshoptFilter;
  int filterBits = 0;
};

// A form for integer data: the component type, optionally normalized.
inline AccessorForm Stored(int componentType, bool normalized = false) {
  AccessorForm form;
  form.componentType = componentType;
  form.normalized = normalized;
  return form;
}

struct Node {
  std::string name;  // empty: no name member
  std::vector<int> children;
  int mesh = -1;
  int skin = -1;
  std::optional<std::array<double, 3>> translation;
  std::optional<std::array<double, 4>> rotation;  // x, y, z, w
  std::optional<std::array<double, 3>> scale;
  std::optional<std::array<double, 16>> matrix;  // column-major
};

struct Primitive {
  std::vector<std::pair<std::string, int>> attributes;  // name, accessor
  int indices = -1;
  int material = -1;
  int mode = -1;  // -1: no mode member (triangles)
  std::vector<std::vector<std::pair<std::string, int>>> targets;  // morph targets
};

struct Skin {
  std::string name;
  std::vector<int> joints;
  int inverseBindMatrices = -1;
  int skeleton = -1;
};

struct AnimationSampler {
  int input = -1;
  int output = -1;
  std::string interpolation;  // empty: no member (LINEAR)
};

struct AnimationChannel {
  int sampler = -1;
  int node = -1;
  std::string path;  // "translation", "rotation", "scale" or "weights"
};

struct Animation {
  std::string name;
  std::vector<AnimationSampler> samplers;
  std::vector<AnimationChannel> channels;
};

class Document {
 public:
  // Adds an accessor of `values.size() / ComponentCount(elementType)`
  // elements; answers its index.
  int AddAccessor(const std::string& elementType, const std::vector<double>& values, const AccessorForm& form = {});
  int AddNode(const Node& node);
  Node& node(int index) { return nodes_[static_cast<size_t>(index)]; }
  int AddMesh(const std::string& name, const std::vector<Primitive>& primitives);
  int AddSkin(const Skin& skin);
  // A material with an optional name and an optional base colour image
  // (an image and a texture are added for it).
  int AddMaterial(const std::string& name, const std::string& baseColorImage = "");
  int AddAnimation(const Animation& animation);
  // Adds a sampler over these key times and values (times as float with
  // min and max) and a channel driving node.path; answers the sampler index.
  int AddChannel(Animation* animation, int node, const std::string& path, const std::vector<double>& times,
                 const std::vector<double>& values, const std::string& interpolation = "");
  // The scene (scene 0, the default one) and its root nodes. Without a call
  // the document has no scenes member.
  void SetScene(const std::vector<int>& nodes);
  // Lists the extension as used, and as required too when asked.
  void UseExtension(const std::string& name, bool required);

  // The whole JSON document; the buffer has no uri member.
  JsonValue ToJson() const;
  // The binary buffer.
  const Bytes& Binary() const { return binary_; }

 private:
  int AddView(const Bytes& bytes, uint32_t byteStride);
  int AddCompressedView(const Bytes& bytes, uint32_t byteStride, const AccessorForm& form);

  Bytes binary_;
  JsonValue views_ = JsonValue::Array();
  JsonValue accessors_ = JsonValue::Array();
  std::vector<Node> nodes_;
  JsonValue meshes_ = JsonValue::Array();
  JsonValue skins_ = JsonValue::Array();
  JsonValue materials_ = JsonValue::Array();
  JsonValue images_ = JsonValue::Array();
  JsonValue textures_ = JsonValue::Array();
  std::vector<Animation> animations_;
  std::optional<std::vector<int>> scene_;
  std::vector<std::string> used_;
  std::vector<std::string> required_;
  uint64_t fallbackBytes_ = 0;  // the fallback buffer's byteLength
};

// The buffer's URI as data: (base64, application/octet-stream).
std::string DataUri(const Bytes& bytes);

// The .gltf text with buffer 0's uri set to `bufferUri`.
std::string GltfText(JsonValue json, const std::string& bufferUri);
// A .glb: header, the JSON chunk (padded with spaces) and the BIN chunk
// (padded with zeros); buffer 0 loses any uri. An empty `bin` writes no BIN chunk.
Bytes GlbBytes(JsonValue json, const Bytes& bin);

enum class Layout { kGltfWithBin, kGltfDataUri, kGlb };

// Writes the document as `path` (a .gltf or .glb) in the layout; a .bin
// beside it is named `binName` (its file name; the URI is that name
// percent-encoded). `edit` may change the JSON before it is written.
bool WriteDocument(const Document& document, const std::string& path, Layout layout,
                   const std::function<void(JsonValue&)>& edit = {}, const std::string& binName = "");

}  // namespace gltf
