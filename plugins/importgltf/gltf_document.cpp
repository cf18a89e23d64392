/*
 * Turns a parsed glTF JSON tree into the plain GltfDocument structures, calling Refuse with the
 * path of the offending value when something has the wrong kind, lies out of range or contradicts
 * another part. ReadGltfDocument runs the readers in a fixed order because each checks indices
 * against lists filled by the earlier ones. The extension flags decide whether the buffer and
 * bufferView readers look for meshopt data, bufferViews are checked against buffers, and accessors
 * against bufferViews. The scene, skins and animations are checked against the nodes. For lists
 * read later (meshes, skins, materials), the counts are taken straight from the JSON arrays.
 */
#include "gltf_document.h"

#include <cmath>
#include <cstring>

#include "gltf_error.h"
#include "gltf_uri.h"

namespace {

// Extensions a file may require: the import implements them.
const char* const kImplementedExtensions[] = {"KHR_mesh_quantization", "EXT_meshopt_compression"};
// Used both to set GltfDocument::meshopt and to find the extension object inside a buffer or
// bufferView.
const char kMeshopt[] = "EXT_meshopt_compression";

using u128 = unsigned __int128;

// Builds the index parts of a JSON path, as in "/nodes/3/children/1".
std::string Stringify(uint64_t value) { return std::to_string(value); }

// The array member key, or an empty list when it is absent.
std::vector<JsonNode> OptionalArray(const JsonNode& object, const char* key) {
  std::optional<JsonNode> member = object.Find(key);
  if (!member) return {};
  return member->Elements();
}

std::string OptionalString(const JsonNode& object, const char* key) {
  std::optional<JsonNode> member = object.Find(key);
  return member ? member->String() : std::string();
}

// Gives -1 when the key is absent. Otherwise Index checks the value against count, and `what`
// names the list in the refusal, so a present index is always below count.
int32_t OptionalIndex(const JsonNode& object, const char* key, size_t count, const char* what) {
  std::optional<JsonNode> member = object.Find(key);
  return member ? static_cast<int32_t>(member->Index(count, what)) : -1;
}

// A fixed-length array of numbers.
void ReadNumbers(const JsonNode& node, double* out, size_t count) {
  const std::vector<JsonNode> elements = node.Elements();
  // Refuses a wrong length rather than reading part of the array or padding it, so every out slot
  // is written.
  if (elements.size() != count) Refuse(node.Path(), "%zu numbers where %zu are needed", elements.size(), count);
  for (size_t i = 0; i < count; ++i) out[i] = elements[i].Number();
}

void CheckExtensions(const JsonNode& root, GltfDocument* document) {
  // Any listed extension sets its flag, even one the file does not require, so a file that only
  // uses meshopt still has its compressed views read.
  for (const JsonNode& extension : OptionalArray(root, "extensionsUsed")) {
    if (extension.String() == "KHR_mesh_quantization") document->meshQuantization = true;
    if (extension.String() == kMeshopt) document->meshopt = true;
  }
  // A required extension must appear in kImplementedExtensions. Any other name refuses the whole
  // file, because the file cannot be read correctly without it.
  for (const JsonNode& extension : OptionalArray(root, "extensionsRequired")) {
    const std::string name = extension.String();
    bool implemented = false;
    for (const char* known : kImplementedExtensions) implemented = implemented || name == known;
    if (!implemented) Refuse(extension.Path(), "the required extension %s is not supported", name.c_str());
    if (name == "KHR_mesh_quantization") document->meshQuantization = true;
    if (name == kMeshopt) document->meshopt = true;
  }
}

// Checks that byteLength bytes from byteOffset fit in the buffer's byteLength.
void CheckFitsInBuffer(const std::string& path, const GltfDocument& document, uint32_t buffer, uint64_t byteOffset,
                       uint64_t byteLength) {
  const uint64_t bufferLength = document.buffers[buffer].byteLength;
  // The test is written as offset > length, then byteLength > length - offset, so no sum can
  // overflow. Example: for a buffer of 100 bytes, offset 90 and length 20 give 20 > 10, which
  // refuses.
  if (byteOffset > bufferLength || byteLength > bufferLength - byteOffset) {
    Refuse(path, "%llu bytes from byte %llu do not fit in buffer %u (%llu bytes)",
           static_cast<unsigned long long>(byteLength), static_cast<unsigned long long>(byteOffset), buffer,
           static_cast<unsigned long long>(bufferLength));
  }
}

// The extension object of a buffer or bufferView, when the file uses the extension.
std::optional<JsonNode> MeshoptExtension(const JsonNode& node, const GltfDocument& document) {
  // Without the flag set by CheckExtensions, any meshopt object in the JSON is ignored and the
  // view is read as plain data.
  if (!document.meshopt) return std::nullopt;
  std::optional<JsonNode> extensions = node.Find("extensions");
  if (!extensions) return std::nullopt;
  return extensions->Find(kMeshopt);
}

// Reads and checks the compressed data of a bufferView: its range inside its
// buffer, and a stride, count and filter the decoder takes for the mode. The
// decoded size must be the view's byteLength, which the accessors are
// checked against.
GltfMeshopt ReadMeshopt(const JsonNode& node, const GltfDocument& document, const GltfBufferView& view) {
  GltfMeshopt out;
  const std::string path = node.Path();
  out.buffer = node.Member("buffer").Index(document.buffers.size(), "buffers");
  // A fallback buffer has no bytes to load, so compressed data cannot live in it.
  if (document.buffers[out.buffer].meshoptFallback) {
    Refuse(path + "/buffer", "buffer %u is a fallback buffer without data", out.buffer);
  }
  if (std::optional<JsonNode> offset = node.Find("byteOffset")) out.byteOffset = offset->Integer(UINT32_MAX);
  out.byteLength = node.Member("byteLength").Integer(UINT32_MAX);
  if (out.byteLength == 0) Refuse(path + "/byteLength", "the compressed data must hold at least 1 byte");
  // The compressed range is checked against the buffer's declared byteLength, just as plain views
  // are.
  CheckFitsInBuffer(path, document, out.buffer, out.byteOffset, out.byteLength);
  const JsonNode modeNode = node.Member("mode");
  const std::string mode = modeNode.String();
  if (mode == "ATTRIBUTES") {
    out.mode = GltfMeshoptMode::kAttributes;
  } else if (mode == "TRIANGLES") {
    out.mode = GltfMeshoptMode::kTriangles;
  } else if (mode == "INDICES") {
    out.mode = GltfMeshoptMode::kIndices;
  } else {
    Refuse(modeNode.Path(), "\"%s\" is not ATTRIBUTES, TRIANGLES or INDICES", mode.c_str());
  }
  const JsonNode strideNode = node.Member("byteStride");
  out.byteStride = static_cast<uint32_t>(strideNode.Integer(256));
  // ATTRIBUTES elements are whole vertices, a multiple of 4 bytes. The two index modes take 2- or
  // 4-byte indices.
  if (out.mode == GltfMeshoptMode::kAttributes) {
    if (out.byteStride < 4 || out.byteStride % 4 != 0) {
      Refuse(strideNode.Path(), "%u is not a multiple of 4 from 4 to 256", out.byteStride);
    }
  } else if (out.byteStride != 2 && out.byteStride != 4) {
    Refuse(strideNode.Path(), "%u is not 2 or 4 (bytes per index)", out.byteStride);
  }
  const JsonNode countNode = node.Member("count");
  out.count = countNode.Integer(UINT32_MAX);
  if (out.count == 0) Refuse(countNode.Path(), "the compressed data must decode to at least 1 element");
  // TRIANGLES data must be whole triangles: 300 indices pass, 301 refuse.
  if (out.mode == GltfMeshoptMode::kTriangles && out.count % 3 != 0) {
    Refuse(countNode.Path(), "%llu indices are not whole triangles", static_cast<unsigned long long>(out.count));
  }
  // The decoded size must equal the view's byteLength, because accessors were sized against that
  // byteLength. Example: ATTRIBUTES with count 100 and stride 12 needs a view of exactly 1200
  // bytes.
  if (out.count * out.byteStride != view.byteLength) {
    Refuse(path, "%llu elements of %u bytes decode to %llu bytes, the bufferView's byteLength is %llu",
           static_cast<unsigned long long>(out.count), out.byteStride,
           static_cast<unsigned long long>(out.count * out.byteStride),
           static_cast<unsigned long long>(view.byteLength));
  }
  // With no "filter" key the default filter stays in place. Any filter other than NONE requires
  // ATTRIBUTES, and OCTAHEDRAL and QUATERNION also limit the stride.
  if (std::optional<JsonNode> filterNode = node.Find("filter")) {
    const std::string filter = filterNode->String();
    if (filter == "NONE") {
      out.filter = GltfMeshoptFilter::kNone;
    } else if (filter == "OCTAHEDRAL") {
      out.filter = GltfMeshoptFilter::kOctahedral;
    } else if (filter == "QUATERNION") {
      out.filter = GltfMeshoptFilter::kQuaternion;
    } else if (filter == "EXPONENTIAL") {
      out.filter = GltfMeshoptFilter::kExponential;
    } else {
      Refuse(filterNode->Path(), "\"%s\" is not NONE, OCTAHEDRAL, QUATERNION or EXPONENTIAL", filter.c_str());
    }
    if (out.filter != GltfMeshoptFilter::kNone && out.mode != GltfMeshoptMode::kAttributes) {
      Refuse(filterNode->Path(), "only ATTRIBUTES data can have the filter %s", filter.c_str());
    }
    if (out.filter == GltfMeshoptFilter::kOctahedral && out.byteStride != 4 && out.byteStride != 8) {
      Refuse(filterNode->Path(), "OCTAHEDRAL needs a byteStride of 4 or 8, not %u", out.byteStride);
    }
    if (out.filter == GltfMeshoptFilter::kQuaternion && out.byteStride != 8) {
      Refuse(filterNode->Path(), "QUATERNION needs a byteStride of 8, not %u", out.byteStride);
    }
  }
  return out;
}

// All buffers are read before any bufferView, because each view's buffer index is checked against
// the full list and the view reads that buffer's fallback flag.
void ReadBuffers(const JsonNode& root, GltfDocument* document) {
  for (const JsonNode& node : OptionalArray(root, "buffers")) {
    GltfBuffer buffer;
    buffer.byteLength = node.Member("byteLength").Integer(UINT32_MAX);
    if (buffer.byteLength == 0) Refuse(node.Path() + "/byteLength", "a buffer must hold at least 1 byte");
    buffer.uri = OptionalString(node, "uri");
    if (std::optional<JsonNode> meshopt = MeshoptExtension(node, *document)) {
      // The fallback flag is read only when the file uses meshopt and the buffer carries the
      // extension object.
      if (std::optional<JsonNode> fallback = meshopt->Find("fallback")) buffer.meshoptFallback = fallback->Bool();
    }
    document->buffers.push_back(buffer);
  }
  for (const JsonNode& node : OptionalArray(root, "bufferViews")) {
    GltfBufferView view;
    view.buffer = node.Member("buffer").Index(document->buffers.size(), "buffers");
    if (std::optional<JsonNode> offset = node.Find("byteOffset")) view.byteOffset = offset->Integer(UINT32_MAX);
    view.byteLength = node.Member("byteLength").Integer(UINT32_MAX);
    if (view.byteLength == 0) Refuse(node.Path() + "/byteLength", "a bufferView must hold at least 1 byte");
    if (std::optional<JsonNode> stride = node.Find("byteStride")) {
      // A stride must be a multiple of 4 from 4 to 252. A view with no byteStride keeps 0, and
      // accessors then pack elements at their own size.
      view.byteStride = static_cast<uint32_t>(stride->Integer(252));
      if (view.byteStride < 4 || view.byteStride % 4 != 0) {
        Refuse(stride->Path(), "%u is not a multiple of 4 from 4 to 252", view.byteStride);
      }
    }
    // Only the view's declared range is checked here; the buffer's real size is checked when the
    // buffer is loaded.
    CheckFitsInBuffer(node.Path(), *document, view.buffer, view.byteOffset, view.byteLength);
    if (std::optional<JsonNode> meshopt = MeshoptExtension(node, *document)) {
      view.compressed = true;
      // ReadMeshopt gets the view so that the decoded size can be matched against byteLength,
      // which has just been read.
      view.meshopt = ReadMeshopt(*meshopt, *document, view);
    } else if (document->buffers[view.buffer].meshoptFallback) {
      Refuse(node.Path() + "/buffer", "buffer %u is a fallback buffer without data, the bufferView is not compressed",
             view.buffer);
    }
    document->bufferViews.push_back(view);
  }
}

// Returns the number of components for the accessor type; MAT2 counts 4 and MAT4 counts 16. Any
// name not in the table refuses.
uint32_t ComponentsOfType(const JsonNode& node, const std::string& type) {
  static const struct {
    const char* name;
    uint32_t components;
  } kTypes[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
  for (const auto& known : kTypes) {
    if (type == known.name) return known.components;
  }
  Refuse(node.Path(), "\"%s\" is not an accessor type", type.c_str());
}

// Accepts unsigned byte, unsigned short and unsigned int everywhere. Signed byte, signed short and
// float are accepted only when indexTypesOnly is false, as for sparse indices.
uint32_t ReadComponentType(const JsonNode& node, bool indexTypesOnly) {
  const uint64_t type = node.Integer();
  const bool index = type == kGltfUnsignedByte || type == kGltfUnsignedShort || type == kGltfUnsignedInt;
  const bool value = type == kGltfByte || type == kGltfShort || type == kGltfFloat;
  if (!index && !(value && !indexTypesOnly)) {
    Refuse(node.Path(), "%llu is not a%s component type", static_cast<unsigned long long>(type),
           indexTypesOnly ? "n index" : "");
  }
  return static_cast<uint32_t>(type);
}

// Checks that count elements of elementSize bytes, stride bytes apart, from
// byteOffset fit in the bufferView.
void CheckFits(const std::string& path, const GltfDocument& document, uint32_t viewIndex, uint64_t byteOffset,
               uint64_t count, uint32_t elementSize, uint32_t stride) {
  const GltfBufferView& view = document.bufferViews[viewIndex];
  // The last element needs only elementSize bytes, not a full stride. The sum is taken in 128 bits
  // so a 64-bit offset plus a large count cannot wrap. Callers pass count ≥ 1, since count - 1
  // would wrap at 0. Example: offset 8, count 3, stride 16 and element 12 give 8 + 32 + 12 = 52
  // bytes needed.
  const u128 needed = static_cast<u128>(byteOffset) + static_cast<u128>(count - 1) * stride + elementSize;
  if (needed > view.byteLength) {
    // When elements are tightly packed, the shorter message leaves out the stride.
    if (stride == elementSize) {
      Refuse(path, "%llu elements of %u bytes do not fit in bufferView %u (%llu bytes)",
             static_cast<unsigned long long>(count), elementSize, viewIndex,
             static_cast<unsigned long long>(view.byteLength));
    }
    Refuse(path, "%llu elements of %u bytes, %u bytes apart, do not fit in bufferView %u (%llu bytes)",
           static_cast<unsigned long long>(count), elementSize, stride, viewIndex,
           static_cast<unsigned long long>(view.byteLength));
  }
}

// Runs after the accessor's count, component type and components are set, because the sparse count
// and the values' element size depend on them.
void ReadSparse(const JsonNode& node, const GltfDocument& document, GltfAccessor* accessor) {
  GltfSparse& sparse = accessor->sparseData;
  accessor->sparse = true;
  sparse.count = node.Member("count").Integer();
  // A sparse count must be from 1 to the accessor's count; for example, 5 replaced values suit an
  // accessor of 5 or more elements.
  if (sparse.count == 0 || sparse.count > accessor->count) {
    Refuse(node.Path() + "/count", "%llu is not from 1 to the accessor's count %llu",
           static_cast<unsigned long long>(sparse.count), static_cast<unsigned long long>(accessor->count));
  }
  const JsonNode indices = node.Member("indices");
  sparse.indicesView = indices.Member("bufferView").Index(document.bufferViews.size(), "bufferViews");
  if (std::optional<JsonNode> offset = indices.Find("byteOffset")) sparse.indicesOffset = offset->Integer(UINT32_MAX);
  sparse.indicesComponentType = ReadComponentType(indices.Member("componentType"), true);
  const uint32_t indexSize = ComponentSize(sparse.indicesComponentType);
  // Sparse indices are tightly packed, so the stride passed is the index size itself.
  CheckFits(indices.Path(), document, sparse.indicesView, sparse.indicesOffset, sparse.count, indexSize, indexSize);
  const JsonNode values = node.Member("values");
  sparse.valuesView = values.Member("bufferView").Index(document.bufferViews.size(), "bufferViews");
  if (std::optional<JsonNode> offset = values.Find("byteOffset")) sparse.valuesOffset = offset->Integer(UINT32_MAX);
  const uint32_t elementSize = ComponentSize(accessor->componentType) * accessor->components;
  // Sparse values are tightly packed whole elements of the accessor's type, for example 12 bytes
  // for a float VEC3.
  CheckFits(values.Path(), document, sparse.valuesView, sparse.valuesOffset, sparse.count, elementSize, elementSize);
}

void ReadAccessors(const JsonNode& root, GltfDocument* document) {
  for (const JsonNode& node : OptionalArray(root, "accessors")) {
    GltfAccessor accessor;
    accessor.componentType = ReadComponentType(node.Member("componentType"), false);
    if (std::optional<JsonNode> normalized = node.Find("normalized")) accessor.normalized = normalized->Bool();
    // Floats are already real values, and unsigned int cannot be marked normalized, so both
    // refuse.
    if (accessor.normalized && (accessor.componentType == kGltfFloat || accessor.componentType == kGltfUnsignedInt)) {
      Refuse(node.Path() + "/normalized", "component type %u cannot be normalized", accessor.componentType);
    }
    accessor.count = node.Member("count").Integer(UINT32_MAX);
    if (accessor.count == 0) Refuse(node.Path() + "/count", "an accessor must have at least 1 element");
    const JsonNode typeNode = node.Member("type");
    accessor.type = typeNode.String();
    accessor.components = ComponentsOfType(typeNode, accessor.type);
    // Only MAT2, MAT3 and MAT4 reach this test with 4 or more components. Such matrices refuse
    // when their components are 1 or 2 bytes; for example, a MAT2 of unsigned bytes refuses, while
    // a MAT4 of floats passes.
    if (accessor.components >= 4 && accessor.type != "VEC4" && ComponentSize(accessor.componentType) < 4) {
      // Matrix columns of 1- and 2-byte components are padded; the import reads no such matrix.
      Refuse(node.Path(), "%s matrices of %u-byte components are not read", accessor.type.c_str(),
             ComponentSize(accessor.componentType));
    }
    if (std::optional<JsonNode> offset = node.Find("byteOffset")) accessor.byteOffset = offset->Integer(UINT32_MAX);
    accessor.bufferView = OptionalIndex(node, "bufferView", document->bufferViews.size(), "bufferViews");
    const uint32_t elementSize = ComponentSize(accessor.componentType) * accessor.components;
    if (accessor.bufferView >= 0) {
      const GltfBufferView& view = document->bufferViews[static_cast<size_t>(accessor.bufferView)];
      // Components must start on a multiple of their size within the buffer;
      // a file that shifts them has been written wrongly and is not guessed at.
      const uint32_t componentSize = ComponentSize(accessor.componentType);
      // Alignment is checked on the absolute position in the buffer, view offset plus accessor
      // offset. Example: a view offset of 6 with float components gives 6 % 4 = 2, which refuses.
      const unsigned long long start = static_cast<unsigned long long>(view.byteOffset) + accessor.byteOffset;
      if (start % componentSize != 0) {
        Refuse(node.Path() + "/byteOffset", "byte %llu of the buffer is not a multiple of the %u-byte component size",
               start, componentSize);
      }
      // A view without a stride packs elements back to back. Example: a float VEC3 then steps 12
      // bytes.
      const uint32_t stride = view.byteStride ? view.byteStride : elementSize;
      if (stride < elementSize) {
        Refuse(node.Path(), "elements of %u bytes do not fit in the byteStride %u of bufferView %d", elementSize,
               stride, accessor.bufferView);
      }
      CheckFits(node.Path(), *document, static_cast<uint32_t>(accessor.bufferView), accessor.byteOffset,
                accessor.count, elementSize, stride);
    } else if (accessor.byteOffset != 0) {
      Refuse(node.Path() + "/byteOffset", "an accessor without a bufferView has no byte offset");
    }
    // A sparse part is allowed with or without a bufferView.
    if (std::optional<JsonNode> sparse = node.Find("sparse")) ReadSparse(*sparse, *document, &accessor);
    document->accessors.push_back(accessor);
  }
}

void ReadTransform(const JsonNode& node, GltfNode* out) {
  // When a matrix is present, the function returns before translation, rotation and scale are
  // read, so those stay at their defaults.
  if (std::optional<JsonNode> matrix = node.Find("matrix")) {
    ReadNumbers(*matrix, out->matrix, 16);
    out->hasMatrix = true;
    // The matrix is column-major, so entries 3, 7, 11 and 15 form its bottom row, which must be 0
    // 0 0 1 for an affine transform.
    if (out->matrix[3] != 0 || out->matrix[7] != 0 || out->matrix[11] != 0 || out->matrix[15] != 1) {
      Refuse(matrix->Path(), "the last row is not 0 0 0 1");
    }
    return;
  }
  if (std::optional<JsonNode> translation = node.Find("translation")) ReadNumbers(*translation, out->translation, 3);
  if (std::optional<JsonNode> rotation = node.Find("rotation")) {
    ReadNumbers(*rotation, out->rotation, 4);
    const double* q = out->rotation;
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // `!(length > 0)` also catches NaN, and isfinite catches infinity. Otherwise the quaternion is
    // scaled to unit length; for example, (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (!(length > 0) || !std::isfinite(length)) Refuse(rotation->Path(), "the quaternion has no length");
    for (double& component : out->rotation) component /= length;
  }
  if (std::optional<JsonNode> scale = node.Find("scale")) ReadNumbers(*scale, out->scale, 3);
}

void ReadNodes(const JsonNode& root, GltfDocument* document) {
  const std::vector<JsonNode> nodes = OptionalArray(root, "nodes");
  // Meshes and skins are read after nodes, so their counts come from the JSON arrays.
  const size_t meshCount = OptionalArray(root, "meshes").size();
  const size_t skinCount = OptionalArray(root, "skins").size();
  // Parent slots exist for every node before the loop, so a child index may point at a node that
  // comes later in the array.
  document->parent.assign(nodes.size(), -1);
  for (const JsonNode& node : nodes) {
    GltfNode out;
    out.name = OptionalString(node, "name");
    for (const JsonNode& child : OptionalArray(node, "children")) {
      const uint32_t index = child.Index(nodes.size(), "nodes");
      const uint32_t self = static_cast<uint32_t>(document->nodes.size());
      // A second parent refuses at once; this gives the at-most-one-parent rule that the cycle
      // walk relies on.
      if (document->parent[index] >= 0) {
        Refuse(child.Path(), "node %u already is a child of node %d", index, document->parent[index]);
      }
      // The self-child check runs before the parent is recorded, so a node naming itself is
      // refused with its own message.
      if (index == self) Refuse(child.Path(), "node %u is its own child", index);
      document->parent[index] = static_cast<int32_t>(self);
      out.children.push_back(index);
    }
    out.mesh = OptionalIndex(node, "mesh", meshCount, "meshes");
    out.skin = OptionalIndex(node, "skin", skinCount, "skins");
    ReadTransform(node, &out);
    document->nodes.push_back(out);
  }
  // With at most one parent each, a walk up from a node ends at a root
  // unless it runs into a cycle; the first child entry that closes one is named.
  const size_t count = document->nodes.size();
  std::vector<uint8_t> state(count, 0);  // 0 not seen, 1 on the current walk, 2 done
  std::vector<bool> inCycle(count, false);
  bool cycle = false;
  for (size_t start = 0; start < count; ++start) {
    std::vector<uint32_t> walk;
    int32_t node = static_cast<int32_t>(start);
    // The walk climbs parents from each unseen node. It stops at a root (-1), at a node finished
    // on an earlier walk (state 2), or at a node already on this walk (state 1).
    while (node >= 0 && state[static_cast<size_t>(node)] == 0) {
      state[static_cast<size_t>(node)] = 1;
      walk.push_back(static_cast<uint32_t>(node));
      node = document->parent[static_cast<size_t>(node)];
    }
    // Meeting a node marked 1 means the walk looped back on itself. Example: parent[0]=2,
    // parent[2]=1 and parent[1]=0 give the walk 0, 2, 1, then reach 0 again, so 0, 2 and 1 are
    // marked as in the cycle.
    if (node >= 0 && state[static_cast<size_t>(node)] == 1) {
      cycle = true;
      int32_t member = node;
      do {
        inCycle[static_cast<size_t>(member)] = true;
        member = document->parent[static_cast<size_t>(member)];
      } while (member != node);
    }
    // Finished nodes are marked 2, so each node is walked only once in all.
    for (uint32_t visited : walk) state[visited] = 2;
  }
  if (!cycle) return;
  // Nodes and their child lists are scanned in order, so the refusal names the first child entry
  // that points into a cycle.
  for (size_t n = 0; n < count; ++n) {
    const std::vector<uint32_t>& children = document->nodes[n].children;
    for (size_t k = 0; k < children.size(); ++k) {
      if (inCycle[children[k]]) {
        Refuse("/nodes/" + Stringify(n) + "/children/" + Stringify(k), "node %u is its own ancestor", children[k]);
      }
    }
  }
}

// Depends on ReadNodes having filled parent.
void ReadScene(const JsonNode& root, GltfDocument* document) {
  const std::vector<JsonNode> scenes = OptionalArray(root, "scenes");
  if (std::optional<JsonNode> scene = root.Find("scene")) {
    // Index has already checked the scene number, so at() cannot go out of range here.
    const JsonNode chosen = scenes.at(scene->Index(scenes.size(), "scenes"));
    for (const JsonNode& node : OptionalArray(chosen, "nodes")) {
      const uint32_t index = node.Index(document->nodes.size(), "nodes");
      // A scene may list only root nodes, so a child node named here refuses.
      if (document->parent[index] >= 0) {
        Refuse(node.Path(), "node %u is not a root node (it is a child of node %d)", index, document->parent[index]);
      }
      document->sceneNodes.push_back(index);
    }
    return;
  }
  // When no scene is named, every parentless node becomes a scene root, in node order.
  for (uint32_t node = 0; node < document->nodes.size(); ++node) {
    if (document->parent[node] < 0) document->sceneNodes.push_back(node);
  }
}

void ReadMeshes(const JsonNode& root, GltfDocument* document) {
  const size_t accessorCount = document->accessors.size();
  // Materials are read after meshes, so the count comes from the JSON array.
  const size_t materialCount = OptionalArray(root, "materials").size();
  for (const JsonNode& node : OptionalArray(root, "meshes")) {
    GltfMesh mesh;
    mesh.name = OptionalString(node, "name");
    const std::vector<JsonNode> primitives = node.Member("primitives").Elements();
    if (primitives.empty()) Refuse(node.Path() + "/primitives", "a mesh must have at least 1 primitive");
    for (const JsonNode& primitiveNode : primitives) {
      GltfPrimitive primitive;
      const JsonNode attributes = primitiveNode.Member("attributes");
      // Attributes other than the seven listed are ignored; their values are not even checked.
      for (const auto& [key, value] : attributes.Members()) {
        int32_t* slot = nullptr;
        if (key == "POSITION") slot = &primitive.position;
        if (key == "NORMAL") slot = &primitive.normal;
        if (key == "TEXCOORD_0") slot = &primitive.texcoord;
        if (key == "JOINTS_0") slot = &primitive.joints[0];
        if (key == "JOINTS_1") slot = &primitive.joints[1];
        if (key == "WEIGHTS_0") slot = &primitive.weights[0];
        if (key == "WEIGHTS_1") slot = &primitive.weights[1];
        if (slot) *slot = static_cast<int32_t>(value.Index(accessorCount, "accessors"));
      }
      primitive.indices = OptionalIndex(primitiveNode, "indices", accessorCount, "accessors");
      primitive.material = OptionalIndex(primitiveNode, "material", materialCount, "materials");
      if (std::optional<JsonNode> mode = primitiveNode.Find("mode")) {
        primitive.mode = static_cast<uint32_t>(mode->Integer(UINT32_MAX));
        // The mode must be from 0 (points) to 6 (triangle fan); for example, 7 refuses.
        if (primitive.mode > kGltfTriangleFan) Refuse(mode->Path(), "%u is not a primitive mode (0 to 6)", primitive.mode);
      }
      // Only the presence of morph targets is noted; their contents are not read.
      primitive.hasTargets = primitiveNode.Find("targets").has_value();
      mesh.primitives.push_back(primitive);
    }
    document->meshes.push_back(mesh);
  }
}

void ReadSkins(const JsonNode& root, GltfDocument* document) {
  for (const JsonNode& node : OptionalArray(root, "skins")) {
    GltfSkin skin;
    skin.name = OptionalString(node, "name");
    skin.inverseBindMatrices = OptionalIndex(node, "inverseBindMatrices", document->accessors.size(), "accessors");
    const std::vector<JsonNode> joints = node.Member("joints").Elements();
    if (joints.empty()) Refuse(node.Path() + "/joints", "a skin must have at least 1 joint");
    // A fresh table for each skin: a node may be a joint of several skins, but may appear only
    // once in any one skin.
    std::vector<bool> listed(document->nodes.size(), false);
    for (const JsonNode& joint : joints) {
      const uint32_t index = joint.Index(document->nodes.size(), "nodes");
      if (listed[index]) Refuse(joint.Path(), "node %u is listed twice", index);
      listed[index] = true;
      skin.joints.push_back(index);
    }
    document->skins.push_back(skin);
  }
}

std::string ImageStem(const JsonNode& image) {
  const std::string uri = OptionalString(image, "uri");
  // A file URI gives the stem of its decoded relative path. An embedded data URI, or no URI at
  // all, falls back to the image's name, which may be empty.
  if (!uri.empty() && !IsDataUri(uri)) return FileStem(DecodeRelativeUri(uri, image.Path() + "/uri"));
  return OptionalString(image, "name");
}

void ReadMaterials(const JsonNode& root, GltfDocument* document) {
  const std::vector<JsonNode> textures = OptionalArray(root, "textures");
  const std::vector<JsonNode> images = OptionalArray(root, "images");
  for (const JsonNode& node : OptionalArray(root, "materials")) {
    GltfMaterial material;
    material.name = OptionalString(node, "name");
    if (std::optional<JsonNode> pbr = node.Find("pbrMetallicRoughness")) {
      if (std::optional<JsonNode> base = pbr->Find("baseColorTexture")) {
        // Only the base colour texture is followed. A texture with no source leaves the stem
        // empty.
        const JsonNode texture = textures[base->Member("index").Index(textures.size(), "textures")];
        if (std::optional<JsonNode> source = texture.Find("source")) {
          material.baseColorImageStem = ImageStem(images[source->Index(images.size(), "images")]);
        }
      }
    }
    document->materials.push_back(material);
  }
}

GltfPath ReadPath(const JsonNode& node) {
  const std::string path = node.String();
  if (path == "translation") return GltfPath::kTranslation;
  if (path == "rotation") return GltfPath::kRotation;
  if (path == "scale") return GltfPath::kScale;
  if (path == "weights") return GltfPath::kWeights;
  Refuse(node.Path(), "\"%s\" is not translation, rotation, scale or weights", path.c_str());
}

void ReadAnimations(const JsonNode& root, GltfDocument* document) {
  const size_t accessorCount = document->accessors.size();
  for (const JsonNode& node : OptionalArray(root, "animations")) {
    GltfAnimation animation;
    animation.name = OptionalString(node, "name");
    // Samplers are read before channels, so each channel's sampler index is checked against this
    // animation's own samplers.
    for (const JsonNode& samplerNode : node.Member("samplers").Elements()) {
      GltfSampler sampler;
      sampler.input = samplerNode.Member("input").Index(accessorCount, "accessors");
      sampler.output = samplerNode.Member("output").Index(accessorCount, "accessors");
      // Without "interpolation" the sampler keeps the LINEAR default.
      if (std::optional<JsonNode> interpolation = samplerNode.Find("interpolation")) {
        const std::string name = interpolation->String();
        if (name == "STEP") {
          sampler.interpolation = GltfInterpolation::kStep;
        } else if (name == "LINEAR") {
          sampler.interpolation = GltfInterpolation::kLinear;
        } else if (name == "CUBICSPLINE") {
          sampler.interpolation = GltfInterpolation::kCubicSpline;
        } else {
          Refuse(interpolation->Path(), "\"%s\" is not STEP, LINEAR or CUBICSPLINE", name.c_str());
        }
      }
      animation.samplers.push_back(sampler);
    }
    for (const JsonNode& channelNode : node.Member("channels").Elements()) {
      GltfChannel channel;
      channel.sampler = channelNode.Member("sampler").Index(animation.samplers.size(), "samplers of the animation");
      const JsonNode target = channelNode.Member("target");
      // The target node is optional, and -1 is left when it is absent.
      channel.node = OptionalIndex(target, "node", document->nodes.size(), "nodes");
      channel.path = ReadPath(target.Member("path"));
      animation.channels.push_back(channel);
    }
    document->animations.push_back(animation);
  }
}

}  // namespace

uint32_t ComponentSize(uint32_t componentType) {
  // Signed and unsigned bytes give 1, shorts give 2, and every other value, including unsigned int
  // and float, gives 4.
  switch (componentType) {
    case kGltfByte:
    case kGltfUnsignedByte: return 1;
    case kGltfShort:
    case kGltfUnsignedShort: return 2;
    default: return 4;
  }
}

GltfDocument ReadGltfDocument(const JsonNode& root) {
  GltfDocument document;
  const JsonNode asset = root.Member("asset");
  const std::string version = asset.Member("version").String();
  // Only the first two characters are compared: "2.0" and "2.1" pass, while "2" and "1.0" refuse.
  if (version.compare(0, 2, "2.") != 0) Refuse("/asset/version", "glTF version \"%s\" is not 2.x", version.c_str());
  // The order matters. Extensions come first because they set the meshopt flag the buffer reader
  // uses, and each later reader indexes lists that earlier ones filled: accessors use bufferViews,
  // the scene uses the parent table, and skins and animations use nodes and accessors.
  CheckExtensions(root, &document);
  ReadBuffers(root, &document);
  ReadAccessors(root, &document);
  ReadNodes(root, &document);
  ReadScene(root, &document);
  ReadMeshes(root, &document);
  ReadSkins(root, &document);
  ReadMaterials(root, &document);
  ReadAnimations(root, &document);
  return document;
}
