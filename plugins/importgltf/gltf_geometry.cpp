/*
 * Builds the model's points, weight blends and per-material meshes from the scene's mesh nodes.
 * Run walks the nodes depth-first and works out each node's placement: the skin's transform when
 * skinned, otherwise the joint above's bind · rest⁻¹ · world. AddPrimitive first checks and
 * decodes a primitive's accessors and turns its corners into a triangle list. It then gives
 * first-used vertices mesh slots, works out their blends and model-space positions, and shares
 * points and blends through two IdTables whose keys live in the model's own vectors. A running
 * count of vertices and triangles across all primitives limits output by input size, and meshes
 * with any primitive lacking NORMAL lose all their normals at the end.
 */
#include "gltf_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "gltf_accessor.h"
#include "gltf_error.h"
#include "gltf_id_table.h"
#include "gltf_scene.h"

namespace {

// CountElements refuses once the vertices plus triangles of all primitives pass this many per
// input byte, so a node tree that instances one mesh very often cannot blow up the output.
constexpr uint64_t kElementsPerInputByte = 16;
// Two sets of four, from JOINTS_0/WEIGHTS_0 and JOINTS_1/WEIGHTS_1, give at most 8 influences per
// vertex.
constexpr uint32_t kMaxInfluences = 8;

// Component types of the vertex attributes: the core set, and with
// KHR_mesh_quantization the integer forms it adds.
constexpr uint32_t kQuantizedInts = kAcceptByte | kAcceptUnsignedByte | kAcceptShort | kAcceptUnsignedShort;

// A vertex's influences, by bone, weights normalised.
struct InfluenceList {
  // Only the first count entries of bone and weight are set, with bones in ascending order and no
  // bone repeated.
  uint32_t count = 0;
  uint32_t bone[kMaxInfluences];
  float weight[kMaxInfluences];
};

// What makes a point: its position in model space and its weight blend;
// with the primitive vertex it is worked out for.
struct PointKey {
  // Model-space floats after the node transform and the axes mapping. PointOf compares them bit
  // for bit, so 0 and -0 make different points.
  float position[3];
  // The blend number from BlendOf.
  uint32_t blend;
  // From PointHash, computed once the position is set.
  uint64_t hash;
  // The index into the primitive's own vertex list, used to read its attributes.
  uint32_t vertex;
};

// Hashes the float bit patterns rather than their values, which matches PointOf's memcmp, so any
// two keys it treats as equal hash alike.
uint64_t PointHash(const PointKey& key) {
  uint32_t bits[3];
  std::memcpy(bits, key.position, sizeof bits);
  return IdTable::Mix(IdTable::Mix(IdTable::Mix(key.blend, bits[0]), bits[1]), bits[2]);
}

// How one mesh node's primitives reach model space.
struct NodePlacement {
  Affine positions;  // glTF file space to world
  Affine normals;    // inverse transpose of the positions' 3 x 3 part
  bool mirrored;     // the positions' transform turns the winding over
  // When false, every vertex gets the single influence rigidBone with weight 1.
  bool skinned;
  uint32_t rigidBone;
};

// Holds the state of one BuildGeometry call. meshMissesNormals_ and meshHasNormals_ run parallel
// to model_->meshes and grow with it in MeshForMaterial.
class GeometryBuilder {
 public:
  GeometryBuilder(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                  const AxesMapping& axes, uint64_t inputBytes, GltfModel* model)
      : document_(document), buffers_(buffers), skeleton_(skeleton), axes_(axes), inputBytes_(inputBytes),
        model_(model) {}

  void Run();

 private:
  void AddNode(uint32_t node, const NodePlacement& placement);
  void AddPrimitive(uint32_t meshIndex, uint32_t primitiveIndex, const NodePlacement& placement);
  uint32_t MeshForMaterial(int32_t material);
  InfluenceList VertexInfluences(const std::vector<AccessorReader>& joints, const std::vector<AccessorReader>& weights,
                                 uint64_t vertex, const std::string& attributesPath);
  uint32_t BlendOf(const InfluenceList& influences);
  uint32_t PointOf(const PointKey& key);
  void CountElements(uint64_t count);
  void Warn(bool* given, const std::string& text);

  const GltfDocument& document_;
  const GltfBufferSet& buffers_;
  const GltfSkeleton& skeleton_;
  const AxesMapping& axes_;
  uint64_t inputBytes_;
  GltfModel* model_;

  // Maps a hash of an influence list to its blend number; the influences themselves are read back
  // from model_->blends.
  IdTable blendIndex_;
  // Maps a PointHash to a point number; the key is read back from model_->points and pointBlend.
  IdTable pointIndex_;
  // Keyed by material index, with -1 for primitives without a material, so two materials of the
  // same name still get separate meshes.
  std::map<int32_t, uint32_t> meshOfMaterial_;
  std::vector<bool> meshMissesNormals_;
  std::vector<bool> meshHasNormals_;
  // Triangles and new mesh vertices so far, across all nodes and primitives.
  uint64_t elements_ = 0;
  uint32_t skippedOtherSkin_ = 0;
  uint32_t skippedPointsLines_ = 0;
  bool warnedTexcoords_ = false;
  bool warnedTargets_ = false;
  bool warnedZeroWeights_ = false;
};

// Each warning flag lets its text be added only the first time.
void GeometryBuilder::Warn(bool* given, const std::string& text) {
  if (*given) return;
  *given = true;
  model_->warnings.push_back(text);
}

void GeometryBuilder::CountElements(uint64_t count) {
  elements_ += count;
  // With a 1000-byte input, for example, more than 16000 vertices and triangles are refused. The
  // INT32_MAX bound holds whatever the input size.
  if (elements_ > kElementsPerInputByte * inputBytes_ || elements_ > INT32_MAX) {
    Refuse("/nodes", "the scene's meshes give more than %llu vertices and triangles (%llu per byte of input)",
           static_cast<unsigned long long>(kElementsPerInputByte * inputBytes_),
           static_cast<unsigned long long>(kElementsPerInputByte));
  }
}

// Returns the mesh for a material, creating it on first use and recording it in meshOfMaterial_.
uint32_t GeometryBuilder::MeshForMaterial(int32_t material) {
  auto found = meshOfMaterial_.find(material);
  if (found != meshOfMaterial_.end()) return found->second;
  ModelMesh mesh;
  if (material < 0) {
    mesh.texture = "default";
  } else {
    const GltfMaterial& source = document_.materials[static_cast<size_t>(material)];
    mesh.texture = !source.name.empty()               ? source.name
                   : !source.baseColorImageStem.empty() ? source.baseColorImageStem
                                                        : "material_" + std::to_string(material);
  }
  const uint32_t index = static_cast<uint32_t>(model_->meshes.size());
  model_->meshes.push_back(mesh);
  meshMissesNormals_.push_back(false);
  meshHasNormals_.push_back(false);
  meshOfMaterial_[material] = index;
  return index;
}

// Merges the vertex's one or two sets of four joint/weight pairs into a bone-sorted list, adding
// up weights that reach the same bone. For example, joints mapping to bones 3, 1, 3, 0 with
// weights 0.5, 0.25, 0.25, 0 give bone 1 = 0.25 and bone 3 = 0.75. The pair with weight 0 is
// dropped.
InfluenceList GeometryBuilder::VertexInfluences(const std::vector<AccessorReader>& joints,
                                                const std::vector<AccessorReader>& weights, uint64_t vertex,
                                                const std::string& attributesPath) {
  uint32_t bones[kMaxInfluences];
  double sums[kMaxInfluences];
  uint32_t count = 0;
  for (size_t set = 0; set < joints.size(); ++set) {
    double joint[4], weight[4];
    joints[set].Element(vertex, joint);
    weights[set].Element(vertex, weight);
    for (int k = 0; k < 4; ++k) {
      // Negative weights are refused before zeros are skipped. A joint whose weight is zero is
      // never range-checked.
      if (weight[k] < 0) {
        Refuse(attributesPath + "/WEIGHTS_" + std::to_string(set), "element %llu has the negative weight %g",
               static_cast<unsigned long long>(vertex), weight[k]);
      }
      if (weight[k] == 0) continue;
      // The decoded joint number is truncated to an integer before it is checked against the
      // skin's joint count.
      const uint64_t jointIndex = static_cast<uint64_t>(joint[k]);
      if (jointIndex >= skeleton_.boneOfJoint.size()) {
        Refuse(attributesPath + "/JOINTS_" + std::to_string(set), "element %llu names joint %llu of a skin with %zu joints",
               static_cast<unsigned long long>(vertex), static_cast<unsigned long long>(jointIndex),
               skeleton_.boneOfJoint.size());
      }
      const uint32_t bone = static_cast<uint32_t>(skeleton_.boneOfJoint[jointIndex]);
      // Kept sorted by bone; a bone named twice adds up.
      uint32_t at = 0;
      while (at < count && bones[at] < bone) ++at;
      if (at < count && bones[at] == bone) {
        sums[at] += weight[k];
        continue;
      }
      for (uint32_t move = count; move > at; --move) {
        bones[move] = bones[move - 1];
        sums[move] = sums[move - 1];
      }
      bones[at] = bone;
      sums[at] = weight[k];
      ++count;
    }
  }
  double total = 0;
  for (uint32_t i = 0; i < count; ++i) total += sums[i];
  InfluenceList list;
  // The negated test also catches NaN sums. Such a vertex is bound fully to bone 0, and the
  // warning is given only once.
  if (!(total > 0)) {
    Warn(&warnedZeroWeights_, "vertices without any weight are bound to bone " + skeleton_.names[0]);
    list.count = 1;
    list.bone[0] = 0;
    list.weight[0] = 1.0f;
    return list;
  }
  list.count = count;
  for (uint32_t i = 0; i < count; ++i) {
    list.bone[i] = bones[i];
    // Weights are divided in double and then narrowed, so they sum to 1 within float rounding.
    list.weight[i] = static_cast<float>(sums[i] / total);
  }
  return list;
}

// Finds or appends a blend equal to the list. The hash covers the count and each bone with the
// weight's bit pattern. Blend b's influences are blends.influences[first[b]] up to first[b + 1].
uint32_t GeometryBuilder::BlendOf(const InfluenceList& influences) {
  uint64_t hash = influences.count;
  for (uint32_t i = 0; i < influences.count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &influences.weight[i], sizeof bits);
    hash = IdTable::Mix(hash, (static_cast<uint64_t>(influences.bone[i]) << 32) | bits);
  }
  ModelBlends& blends = model_->blends;
  const int64_t found = blendIndex_.Find(hash, [&](uint32_t blend) {
    const uint32_t first = blends.first[blend];
    if (blends.first[blend + 1] - first != influences.count) return false;
    for (uint32_t i = 0; i < influences.count; ++i) {
      const ModelInfluence& stored = blends.influences[first + i];
      if (stored.bone != influences.bone[i] || !(stored.weight == influences.weight[i])) return false;
    }
    return true;
  });
  if (found >= 0) return static_cast<uint32_t>(found);
  // The leading 0 is pushed before the first blend so that every blend has both a start and an end
  // in first.
  if (blends.first.empty()) blends.first.push_back(0);
  const uint32_t index = blends.Count();
  for (uint32_t i = 0; i < influences.count; ++i) {
    blends.influences.push_back(ModelInfluence{influences.bone[i], influences.weight[i]});
  }
  blends.first.push_back(static_cast<uint32_t>(blends.influences.size()));
  blendIndex_.Insert(hash, index);
  return index;
}

// Shares a point between vertices whose blend and exact position bits match; otherwise it appends
// three floats to points and one entry to pointBlend.
uint32_t GeometryBuilder::PointOf(const PointKey& key) {
  const int64_t found = pointIndex_.Find(key.hash, [&](uint32_t point) {
    return model_->pointBlend[point] == key.blend && std::memcmp(&model_->points[size_t{point} * 3], key.position, 12) == 0;
  });
  if (found >= 0) return static_cast<uint32_t>(found);
  const uint32_t index = static_cast<uint32_t>(model_->pointBlend.size());
  model_->points.insert(model_->points.end(), key.position, key.position + 3);
  model_->pointBlend.push_back(key.blend);
  pointIndex_.Insert(key.hash, index);
  return index;
}

// Makes room for more elements at the end, growing by at least half so that
// many small primitives in a row still copy each element a bounded number of times.
template <typename Vector>
void ReserveMore(Vector* values, size_t more) {
  // For example, with capacity 100 and 10 more wanted, wanted is 110, so 150 is reserved.
  const size_t wanted = values->size() + more;
  if (wanted > values->capacity()) values->reserve(std::max(wanted, values->capacity() + values->capacity() / 2));
}

// The corners of a primitive's triangles as glTF lists them (counter-clockwise
// about the front). A triangle list is its index list, or the vertices in
// order when it has none; strips and fans are turned into a list once,
// without their degenerate triangles (strip joins). Indices are checked
// against the vertex count before this is made.
class PrimitiveCorners {
 public:
  // For triangle lists, corners are read through the indices or vertex numbers on demand. Strips
  // and fans are built into built_ once.
  PrimitiveCorners(uint32_t mode, const LargeVector<uint32_t>* indices, uint64_t vertexCount)
      : indices_(indices), list_(mode == kGltfTriangles) {
    const uint64_t n = indices ? indices->size() : vertexCount;
    if (list_) {
      // Trailing corners that make no whole triangle are ignored: 8 indices give 6 corners.
      count_ = n / 3 * 3;
      return;
    }
    if (n > 2) built_.reserve(static_cast<size_t>(n - 2) * 3);
    for (uint64_t i = 0; i + 2 < n; ++i) {
      uint32_t a, b, c;
      if (mode == kGltfTriangleStrip) {
        a = Listed(i);
        // Odd strip triangles swap their last two corners to keep glTF's winding: i = 0 gives (0,
        // 1, 2), i = 1 gives (1, 3, 2).
        b = Listed(i + 1 + i % 2);
        c = Listed(i + 2 - i % 2);
      } else {
        // Fan triangle i is (i + 1, i + 2, 0); for i = 0 that is (1, 2, 0), the same turn as (0,
        // 1, 2).
        a = Listed(i + 1);
        b = Listed(i + 2);
        c = Listed(0);
      }
      // Only strips and fans drop triangles with a repeated corner; triangle lists keep them.
      if (a == b || b == c || a == c) continue;
      built_.insert(built_.end(), {a, b, c});
    }
    count_ = built_.size();
  }

  uint64_t Count() const { return count_; }
  uint32_t operator[](uint64_t k) const { return list_ ? Listed(k) : built_[static_cast<size_t>(k)]; }

 private:
  uint32_t Listed(uint64_t i) const {
    return indices_ ? (*indices_)[static_cast<size_t>(i)] : static_cast<uint32_t>(i);
  }

  const LargeVector<uint32_t>* indices_;  // null: the vertices in order
  bool list_;
  uint64_t count_ = 0;
  std::vector<uint32_t> built_;  // strips and fans
};

// Adds one primitive of a mesh node to its material's mesh. All accessors are opened and checked,
// and the indices decoded and range-checked, before any mesh is chosen or written.
void GeometryBuilder::AddPrimitive(uint32_t meshIndex, uint32_t primitiveIndex, const NodePlacement& placement) {
  const GltfPrimitive& primitive = document_.meshes[meshIndex].primitives[primitiveIndex];
  const std::string path = "/meshes/" + std::to_string(meshIndex) + "/primitives/" + std::to_string(primitiveIndex);
  // Modes below triangles (points, lines, loops and line strips in glTF's numbering) are counted
  // for the end warning and skipped.
  if (primitive.mode < kGltfTriangles) {
    ++skippedPointsLines_;
    return;
  }
  if (primitive.hasTargets) Warn(&warnedTargets_, "morph targets are skipped");
  const std::string attributesPath = path + "/attributes";
  if (primitive.position < 0) Refuse(attributesPath, "the primitive has no POSITION");
  // Integer component types for positions, normals and texture coordinates are accepted only when
  // the document declares KHR_mesh_quantization.
  const bool quantized = document_.meshQuantization;
  const AccessorReader positions =
      OpenAccessor(document_, buffers_, static_cast<uint32_t>(primitive.position),
                   AccessorUse{"POSITION", "VEC3", kAcceptFloat | (quantized ? kQuantizedInts : 0u), false},
                   attributesPath + "/POSITION", inputBytes_);
  const uint64_t vertexCount = positions.Count();
  // Every attribute must have exactly as many elements as POSITION, so any vertex number below
  // vertexCount can be read from each of them.
  auto checkCount = [&](const AccessorReader& values, const std::string& name) {
    if (values.Count() != vertexCount) {
      Refuse(attributesPath + "/" + name, "%llu elements, POSITION has %llu",
             static_cast<unsigned long long>(values.Count()), static_cast<unsigned long long>(vertexCount));
    }
  };
  AccessorReader normals;
  if (primitive.normal >= 0) {
    normals = OpenAccessor(document_, buffers_, static_cast<uint32_t>(primitive.normal),
                           AccessorUse{"NORMAL", "VEC3", kAcceptFloat | (quantized ? kAcceptByte | kAcceptShort : 0u), false},
                           attributesPath + "/NORMAL", inputBytes_);
    checkCount(normals, "NORMAL");
  }
  AccessorReader texcoords;
  if (primitive.texcoord >= 0) {
    texcoords = OpenAccessor(
        document_, buffers_, static_cast<uint32_t>(primitive.texcoord),
        AccessorUse{"TEXCOORD_0", "VEC2",
                    kAcceptFloat | kAcceptUnsignedByte | kAcceptUnsignedShort | (quantized ? kQuantizedInts : 0u), false},
        attributesPath + "/TEXCOORD_0", inputBytes_);
    checkCount(texcoords, "TEXCOORD_0");
  } else {
    Warn(&warnedTexcoords_, "primitives without TEXCOORD_0 get texture coordinates 0");
  }
  std::vector<AccessorReader> joints, weights;
  if (placement.skinned) {
    // A set with neither JOINTS nor WEIGHTS is skipped; a set with only one of them is refused.
    for (int set = 0; set < 2; ++set) {
      const std::string suffix = std::to_string(set);
      if (primitive.joints[set] < 0 && primitive.weights[set] < 0) continue;
      if (primitive.joints[set] < 0 || primitive.weights[set] < 0) {
        Refuse(attributesPath, "JOINTS_%d and WEIGHTS_%d come in pairs", set, set);
      }
      joints.push_back(OpenAccessor(document_, buffers_, static_cast<uint32_t>(primitive.joints[set]),
                                    AccessorUse{"JOINTS", "VEC4", kAcceptUnsignedByte | kAcceptUnsignedShort, true},
                                    attributesPath + "/JOINTS_" + suffix, inputBytes_));
      weights.push_back(OpenAccessor(
          document_, buffers_, static_cast<uint32_t>(primitive.weights[set]),
          AccessorUse{"WEIGHTS", "VEC4", kAcceptFloat | kAcceptUnsignedByte | kAcceptUnsignedShort, false},
          attributesPath + "/WEIGHTS_" + suffix, inputBytes_));
      checkCount(joints.back(), "JOINTS_" + suffix);
      checkCount(weights.back(), "WEIGHTS_" + suffix);
    }
    // A node of the chosen skin needs at least one complete set.
    if (joints.empty()) Refuse(attributesPath, "the mesh is skinned but the primitive has no JOINTS_0 and WEIGHTS_0");
  }

  // The index list, decoded once as it is checked: the triangles walk it twice.
  LargeVector<uint32_t> indices;
  if (primitive.indices >= 0) {
    const AccessorReader values = OpenAccessor(
        document_, buffers_, static_cast<uint32_t>(primitive.indices),
        AccessorUse{"indices", "SCALAR", kAcceptUnsignedByte | kAcceptUnsignedShort | kAcceptUnsignedInt, true},
        path + "/indices", inputBytes_);
    indices.resize(static_cast<size_t>(values.Count()));
    for (uint64_t i = 0; i < values.Count(); ++i) {
      double index = 0;
      values.Element(i, &index);
      // Compared as a double against the vertex count: with 3 vertices, an index of 3 is refused.
      if (index >= static_cast<double>(vertexCount)) {
        Refuse(path + "/indices", "element %llu is %.0f, not below the %llu vertices of POSITION",
               static_cast<unsigned long long>(i), index, static_cast<unsigned long long>(vertexCount));
      }
      indices[static_cast<size_t>(i)] = static_cast<uint32_t>(index);
    }
  }
  const PrimitiveCorners corners(primitive.mode, primitive.indices >= 0 ? &indices : nullptr, vertexCount);
  // Triangles are counted here; new vertices are counted one at a time as their blends are made.
  CountElements(corners.Count() / 3);

  const uint32_t meshSlot = MeshForMaterial(primitive.material);
  ModelMesh& mesh = model_->meshes[meshSlot];
  if (primitive.normal >= 0) {
    meshHasNormals_[meshSlot] = true;
  } else {
    meshMissesNormals_[meshSlot] = true;
  }
  // UINT32_MAX marks primitive vertices not yet given a mesh vertex, so vertices no triangle uses
  // are never emitted.
  LargeVector<uint32_t> meshVertex(vertexCount, UINT32_MAX);  // primitive vertex -> mesh vertex
  // The triangles use at most this many of the primitive's vertices; room for
  // them is made once, so the tables below do not grow by copying.
  const size_t newVertices = static_cast<size_t>(std::min<uint64_t>(vertexCount, corners.Count()));
  pointIndex_.Reserve(model_->pointBlend.size() + newVertices);
  blendIndex_.Reserve(model_->blends.Count() + newVertices);
  ReserveMore(&mesh.vertexPoints, newVertices);
  ReserveMore(&mesh.uv, newVertices * 2);
  if (normals.Count()) ReserveMore(&mesh.normals, newVertices * 3);
  ReserveMore(&mesh.corners, static_cast<size_t>(corners.Count()));
  ReserveMore(&model_->points, newVertices * 3);
  ReserveMore(&model_->pointBlend, newVertices);
  // The primitive's vertices get mesh vertices in the order the triangles
  // first use them.
  const uint32_t firstVertex = static_cast<uint32_t>(mesh.vertexPoints.size());
  // One key per used vertex, in first-use order. Three passes fill them: blends, then positions
  // and hashes, then points.
  LargeVector<PointKey> keys;
  keys.reserve(newVertices);
  for (uint64_t k = 0; k < corners.Count(); ++k) {
    const uint32_t v = corners[k];
    // A vertex used by several triangles gets its mesh vertex only the first time.
    if (meshVertex[v] != UINT32_MAX) continue;
    meshVertex[v] = firstVertex + static_cast<uint32_t>(keys.size());
    PointKey key;
    key.vertex = v;
    keys.push_back(key);
  }
  // Their weight blends, in that order (the checks of the weights refuse the
  // first bad vertex).
  for (PointKey& key : keys) {
    // Counted before the vertex's weights are read, so the size limit can stop the loop part way.
    CountElements(1);
    InfluenceList influences;
    if (placement.skinned) {
      influences = VertexInfluences(joints, weights, key.vertex, attributesPath);
    } else {
      influences.count = 1;
      // A rigid node's vertices all follow its one bone.
      influences.bone[0] = placement.rigidBone;
      influences.weight[0] = 1.0f;
    }
    key.blend = BlendOf(influences);
  }
  // Their positions in model space and the hashes that find their points.
  for (PointKey& key : keys) {
    double source[3], world[3], moved[3];
    positions.Element(key.vertex, source);
    // File space to world through the node's placement, then to model space through the axes
    // mapping.
    TransformPoint(placement.positions, source, world);
    axes_.Point(world, moved);
    for (int c = 0; c < 3; ++c) key.position[c] = static_cast<float>(moved[c]);
    key.hash = PointHash(key);
  }
  // The points, shared by vertices of the same position and blend. The
  // lookups land anywhere in a large table, so each one's slot is fetched
  // into the cache a few vertices ahead.
  constexpr size_t kLookAhead = 16;
  for (size_t k = 0; k < keys.size(); ++k) {
    // Starts fetching a later key's first slot, so it is likely in cache by the time that lookup
    // runs.
    if (k + kLookAhead < keys.size()) pointIndex_.Prefetch(keys[k + kLookAhead].hash);
    const uint32_t v = keys[k].vertex;
    mesh.vertexPoints.push_back(PointOf(keys[k]));
    double uv[2] = {0, 0};
    if (texcoords.Count()) texcoords.Element(v, uv);
    mesh.uv.push_back(static_cast<float>(uv[0]));
    mesh.uv.push_back(static_cast<float>(uv[1]));
    // A mesh with a primitive without NORMAL loses all its normals at the end,
    // so such a primitive adds none.
    if (normals.Count()) {
      double given[3], transformed[3], normal[3];
      normals.Element(v, given);
      TransformDirection(placement.normals, given, transformed);
      axes_.Direction(transformed, normal);
      const double squared = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
      // A zero-length normal stays zero instead of being divided by zero.
      const double length = squared == 0.0 ? 1.0 : std::sqrt(squared);
      for (double& component : normal) component /= length;
      for (double component : normal) mesh.normals.push_back(static_cast<float>(component));
    }
  }
  // The corner count is always a multiple of 3, so every pass takes a whole triangle.
  for (uint64_t t = 0; t + 2 < corners.Count(); t += 3) {
    const uint32_t a = meshVertex[corners[t]], b = meshVertex[corners[t + 1]], c = meshVertex[corners[t + 2]];
    // Stored clockwise about the front: glTF's counter-clockwise order turned
    // over, unless a mirroring transform has turned it over already.
    mesh.corners.push_back(a);
    // glTF's (a, b, c) is stored as (a, c, b); under a mirroring transform it is stored as (a, b,
    // c).
    mesh.corners.push_back(placement.mirrored ? b : c);
    mesh.corners.push_back(placement.mirrored ? c : b);
  }
}

// Expects a node with a mesh; Run skips the others before calling it.
void GeometryBuilder::AddNode(uint32_t node, const NodePlacement& placement) {
  const uint32_t meshIndex = static_cast<uint32_t>(document_.nodes[node].mesh);
  for (uint32_t p = 0; p < document_.meshes[meshIndex].primitives.size(); ++p) AddPrimitive(meshIndex, p, placement);
}

// Marks the transform as mirroring when its 3 × 3 determinant is negative. Normals get the
// transposed inverse with no translation; a singular transform falls back to the identity for
// normals.
NodePlacement Placement(const Affine& positions, bool skinned, uint32_t rigidBone) {
  NodePlacement placement;
  placement.positions = positions;
  placement.skinned = skinned;
  placement.rigidBone = rigidBone;
  placement.mirrored = Determinant3(positions) < 0;
  Affine inverse;
  if (!Invert(positions, &inverse)) inverse = IdentityAffine();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) placement.normals.m[r][c] = inverse.m[c][r];
    placement.normals.m[r][3] = 0;
  }
  return placement;
}

void GeometryBuilder::Run() {
  std::vector<Affine> world;
  // World transforms of all nodes in their rest poses.
  ComputeWorld(document_, AllNodesTopDown(document_), RestPoses(document_), &world);
  // Per node: the bone of the nearest joint at or above it, or -1.
  std::vector<int32_t> boneAbove(document_.nodes.size(), -1);
  // Top-down order sets a parent's entry before its children read it.
  for (uint32_t node : AllNodesTopDown(document_)) {
    const int32_t parent = document_.parent[node];
    boneAbove[node] = skeleton_.boneOfNode[node] >= 0 ? skeleton_.boneOfNode[node]
                      : parent >= 0                   ? boneAbove[static_cast<size_t>(parent)]
                                                      : -1;
  }
  for (uint32_t node : SceneNodesDepthFirst(document_)) {
    const GltfNode& source = document_.nodes[node];
    if (source.mesh < 0) continue;
    // With a skin chosen, nodes of other skins are counted and skipped, and nodes of the chosen
    // skin are skinned through skinToWorld. With no skin chosen, a skinned node falls through to
    // the rigid path with its world transform.
    if (source.skin >= 0 && skeleton_.skin >= 0) {
      if (source.skin != skeleton_.skin) {
        ++skippedOtherSkin_;
        continue;
      }
      AddNode(node, Placement(skeleton_.skinToWorld, true, 0));
      continue;
    }
    // A rigid part follows its joint from rest to bind: bind . rest^-1 . world.
    const int32_t bone = skeleton_.skin >= 0 ? boneAbove[node] : -1;
    Affine positions = world[node];
    if (bone >= 0) {
      Affine restInverse;
      // If the joint's rest transform cannot be inverted, the plain world transform is kept.
      if (Invert(skeleton_.restWorld[static_cast<size_t>(bone)], &restInverse)) {
        positions = Multiply(skeleton_.bindWorld[static_cast<size_t>(bone)], Multiply(restInverse, world[node]));
      }
    }
    // Without a joint above, the part is bound to bone 0.
    AddNode(node, Placement(positions, false, bone >= 0 ? static_cast<uint32_t>(bone) : 0));
  }
  // A mesh with any primitive lacking NORMAL loses all its normals. The warning is given only when
  // some of its primitives had them.
  for (size_t m = 0; m < model_->meshes.size(); ++m) {
    if (!meshMissesNormals_[m]) continue;
    model_->meshes[m].normals.clear();
    if (meshHasNormals_[m]) {
      model_->warnings.push_back("mesh " + model_->meshes[m].texture +
                                 " has primitives with and without NORMAL; its normals are left to the normals command");
    }
  }
  // Skips are reported once, with their counts, after all nodes.
  if (skippedOtherSkin_) {
    model_->warnings.push_back(std::to_string(skippedOtherSkin_) + " mesh node" + (skippedOtherSkin_ == 1 ? "" : "s") +
                               " with another skin skipped");
  }
  if (skippedPointsLines_) {
    model_->warnings.push_back(std::to_string(skippedPointsLines_) + " primitive" +
                               (skippedPointsLines_ == 1 ? "" : "s") + " of points or lines skipped");
  }
}

}  // namespace

// Uses one builder per call, so its hash tables and counters start empty.
void BuildGeometry(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                   const AxesMapping& axes, uint64_t inputBytes, GltfModel* model) {
  GeometryBuilder(document, buffers, skeleton, axes, inputBytes, model).Run();
}
