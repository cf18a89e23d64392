#include "gltf_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "gltf_accessor.h"
#include "gltf_error.h"
#include "gltf_scene.h"

namespace {

constexpr uint64_t kElementsPerInputByte = 16;
constexpr uint32_t kMaxInfluences = 8;

// Component types of the vertex attributes: the core set, and with
// KHR_mesh_quantization the integer forms it adds.
constexpr uint32_t kQuantizedInts = kAcceptByte | kAcceptUnsignedByte | kAcceptShort | kAcceptUnsignedShort;

struct Influence {
  uint32_t bone;
  double weight;
};

// How one mesh node's primitives reach model space.
struct NodePlacement {
  Affine positions;  // glTF file space to world
  Affine normals;    // inverse transpose of the positions' 3 x 3 part
  bool mirrored;     // the positions' transform turns the winding over
  bool skinned;
  uint32_t rigidBone;
};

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
  std::vector<Influence> VertexInfluences(const std::vector<AccessorValues>& joints,
                                          const std::vector<AccessorValues>& weights, uint64_t vertex,
                                          const std::string& attributesPath);
  uint32_t BlendOf(const std::vector<Influence>& influences);
  uint32_t PointOf(const float position[3], uint32_t blend);
  void CountElements(uint64_t count);
  void Warn(bool* given, const std::string& text);

  const GltfDocument& document_;
  const GltfBufferSet& buffers_;
  const GltfSkeleton& skeleton_;
  const AxesMapping& axes_;
  uint64_t inputBytes_;
  GltfModel* model_;

  std::unordered_map<std::string, uint32_t> blendIndex_;
  std::unordered_map<std::string, uint32_t> pointIndex_;
  std::unordered_map<int32_t, uint32_t> meshOfMaterial_;
  std::vector<bool> meshMissesNormals_;
  std::vector<bool> meshHasNormals_;
  uint64_t elements_ = 0;
  uint32_t skippedOtherSkin_ = 0;
  uint32_t skippedPointsLines_ = 0;
  bool warnedTexcoords_ = false;
  bool warnedTargets_ = false;
  bool warnedZeroWeights_ = false;
};

void GeometryBuilder::Warn(bool* given, const std::string& text) {
  if (*given) return;
  *given = true;
  model_->warnings.push_back(text);
}

void GeometryBuilder::CountElements(uint64_t count) {
  elements_ += count;
  if (elements_ > kElementsPerInputByte * inputBytes_ || elements_ > INT32_MAX) {
    Refuse("/nodes", "the scene's meshes give more than %llu vertices and triangles (%llu per byte of input)",
           static_cast<unsigned long long>(kElementsPerInputByte * inputBytes_),
           static_cast<unsigned long long>(kElementsPerInputByte));
  }
}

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

std::vector<Influence> GeometryBuilder::VertexInfluences(const std::vector<AccessorValues>& joints,
                                                         const std::vector<AccessorValues>& weights, uint64_t vertex,
                                                         const std::string& attributesPath) {
  std::vector<Influence> influences;
  for (size_t set = 0; set < joints.size(); ++set) {
    const double* joint = joints[set].Element(vertex);
    const double* weight = weights[set].Element(vertex);
    for (int k = 0; k < 4; ++k) {
      if (weight[k] < 0) {
        Refuse(attributesPath + "/WEIGHTS_" + std::to_string(set), "element %llu has the negative weight %g",
               static_cast<unsigned long long>(vertex), weight[k]);
      }
      if (weight[k] == 0) continue;
      const uint64_t jointIndex = static_cast<uint64_t>(joint[k]);
      if (jointIndex >= skeleton_.boneOfJoint.size()) {
        Refuse(attributesPath + "/JOINTS_" + std::to_string(set), "element %llu names joint %llu of a skin with %zu joints",
               static_cast<unsigned long long>(vertex), static_cast<unsigned long long>(jointIndex),
               skeleton_.boneOfJoint.size());
      }
      const uint32_t bone = static_cast<uint32_t>(skeleton_.boneOfJoint[jointIndex]);
      auto same = std::find_if(influences.begin(), influences.end(), [&](const Influence& i) { return i.bone == bone; });
      if (same != influences.end()) {
        same->weight += weight[k];
      } else {
        influences.push_back(Influence{bone, weight[k]});
      }
    }
  }
  double sum = 0;
  for (const Influence& influence : influences) sum += influence.weight;
  if (!(sum > 0)) {
    Warn(&warnedZeroWeights_, "vertices without any weight are bound to bone " + skeleton_.names[0]);
    return {Influence{0, 1.0}};
  }
  std::sort(influences.begin(), influences.end(), [](const Influence& a, const Influence& b) { return a.bone < b.bone; });
  for (Influence& influence : influences) influence.weight /= sum;
  return influences;
}

uint32_t GeometryBuilder::BlendOf(const std::vector<Influence>& influences) {
  std::string key;
  for (const Influence& influence : influences) {
    const float weight = static_cast<float>(influence.weight);
    key.append(reinterpret_cast<const char*>(&influence.bone), sizeof influence.bone);
    key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
  }
  auto found = blendIndex_.find(key);
  if (found != blendIndex_.end()) return found->second;
  ModelBlends& blends = model_->blends;
  if (blends.first.empty()) blends.first.push_back(0);
  const uint32_t index = blends.Count();
  for (const Influence& influence : influences) {
    blends.influences.push_back(ModelInfluence{influence.bone, static_cast<float>(influence.weight)});
  }
  blends.first.push_back(static_cast<uint32_t>(blends.influences.size()));
  blendIndex_.emplace(std::move(key), index);
  return index;
}

uint32_t GeometryBuilder::PointOf(const float position[3], uint32_t blend) {
  char key[16];
  std::memcpy(key, position, 12);
  std::memcpy(key + 12, &blend, 4);
  const std::string keyText(key, sizeof key);
  auto found = pointIndex_.find(keyText);
  if (found != pointIndex_.end()) return found->second;
  const uint32_t index = static_cast<uint32_t>(model_->pointBlend.size());
  model_->points.insert(model_->points.end(), position, position + 3);
  model_->pointBlend.push_back(blend);
  pointIndex_.emplace(keyText, index);
  return index;
}

// The triangles of a primitive as glTF lists them (counter-clockwise about
// the front), from the index list; strips and fans lose their degenerate
// triangles (strip joins).
std::vector<uint32_t> Triangles(uint32_t mode, const std::vector<uint32_t>& indices) {
  std::vector<uint32_t> corners;
  const size_t n = indices.size();
  if (mode == kGltfTriangles) {
    corners.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(n / 3 * 3));
    return corners;
  }
  for (size_t i = 0; i + 2 < n; ++i) {
    uint32_t a, b, c;
    if (mode == kGltfTriangleStrip) {
      a = indices[i];
      b = indices[i + 1 + i % 2];
      c = indices[i + 2 - i % 2];
    } else {
      a = indices[i + 1];
      b = indices[i + 2];
      c = indices[0];
    }
    if (a == b || b == c || a == c) continue;
    corners.insert(corners.end(), {a, b, c});
  }
  return corners;
}

void GeometryBuilder::AddPrimitive(uint32_t meshIndex, uint32_t primitiveIndex, const NodePlacement& placement) {
  const GltfPrimitive& primitive = document_.meshes[meshIndex].primitives[primitiveIndex];
  const std::string path = "/meshes/" + std::to_string(meshIndex) + "/primitives/" + std::to_string(primitiveIndex);
  if (primitive.mode < kGltfTriangles) {
    ++skippedPointsLines_;
    return;
  }
  if (primitive.hasTargets) Warn(&warnedTargets_, "morph targets are skipped");
  const std::string attributesPath = path + "/attributes";
  if (primitive.position < 0) Refuse(attributesPath, "the primitive has no POSITION");
  const bool quantized = document_.meshQuantization;
  const AccessorValues positions =
      ReadAccessor(document_, buffers_, static_cast<uint32_t>(primitive.position),
                   AccessorUse{"POSITION", "VEC3", kAcceptFloat | (quantized ? kQuantizedInts : 0u), false},
                   attributesPath + "/POSITION", inputBytes_);
  const uint64_t vertexCount = positions.count;
  auto checkCount = [&](const AccessorValues& values, const std::string& name) {
    if (values.count != vertexCount) {
      Refuse(attributesPath + "/" + name, "%llu elements, POSITION has %llu", static_cast<unsigned long long>(values.count),
             static_cast<unsigned long long>(vertexCount));
    }
  };
  AccessorValues normals;
  if (primitive.normal >= 0) {
    normals = ReadAccessor(document_, buffers_, static_cast<uint32_t>(primitive.normal),
                           AccessorUse{"NORMAL", "VEC3", kAcceptFloat | (quantized ? kAcceptByte | kAcceptShort : 0u), false},
                           attributesPath + "/NORMAL", inputBytes_);
    checkCount(normals, "NORMAL");
  }
  AccessorValues texcoords;
  if (primitive.texcoord >= 0) {
    texcoords = ReadAccessor(
        document_, buffers_, static_cast<uint32_t>(primitive.texcoord),
        AccessorUse{"TEXCOORD_0", "VEC2",
                    kAcceptFloat | kAcceptUnsignedByte | kAcceptUnsignedShort | (quantized ? kQuantizedInts : 0u), false},
        attributesPath + "/TEXCOORD_0", inputBytes_);
    checkCount(texcoords, "TEXCOORD_0");
  } else {
    Warn(&warnedTexcoords_, "primitives without TEXCOORD_0 get texture coordinates 0");
  }
  std::vector<AccessorValues> joints, weights;
  if (placement.skinned) {
    for (int set = 0; set < 2; ++set) {
      const std::string suffix = std::to_string(set);
      if (primitive.joints[set] < 0 && primitive.weights[set] < 0) continue;
      if (primitive.joints[set] < 0 || primitive.weights[set] < 0) {
        Refuse(attributesPath, "JOINTS_%d and WEIGHTS_%d come in pairs", set, set);
      }
      joints.push_back(ReadAccessor(document_, buffers_, static_cast<uint32_t>(primitive.joints[set]),
                                    AccessorUse{"JOINTS", "VEC4", kAcceptUnsignedByte | kAcceptUnsignedShort, true},
                                    attributesPath + "/JOINTS_" + suffix, inputBytes_));
      weights.push_back(ReadAccessor(
          document_, buffers_, static_cast<uint32_t>(primitive.weights[set]),
          AccessorUse{"WEIGHTS", "VEC4", kAcceptFloat | kAcceptUnsignedByte | kAcceptUnsignedShort, false},
          attributesPath + "/WEIGHTS_" + suffix, inputBytes_));
      checkCount(joints.back(), "JOINTS_" + suffix);
      checkCount(weights.back(), "WEIGHTS_" + suffix);
    }
    if (joints.empty()) Refuse(attributesPath, "the mesh is skinned but the primitive has no JOINTS_0 and WEIGHTS_0");
  }

  std::vector<uint32_t> indices;
  if (primitive.indices >= 0) {
    const AccessorValues values = ReadAccessor(
        document_, buffers_, static_cast<uint32_t>(primitive.indices),
        AccessorUse{"indices", "SCALAR", kAcceptUnsignedByte | kAcceptUnsignedShort | kAcceptUnsignedInt, true},
        path + "/indices", inputBytes_);
    indices.reserve(values.count);
    for (uint64_t i = 0; i < values.count; ++i) {
      const double index = values.values[i];
      if (index >= static_cast<double>(vertexCount)) {
        Refuse(path + "/indices", "element %llu is %.0f, not below the %llu vertices of POSITION",
               static_cast<unsigned long long>(i), index, static_cast<unsigned long long>(vertexCount));
      }
      indices.push_back(static_cast<uint32_t>(index));
    }
  } else {
    for (uint64_t i = 0; i < vertexCount; ++i) indices.push_back(static_cast<uint32_t>(i));
  }
  const std::vector<uint32_t> corners = Triangles(primitive.mode, indices);
  CountElements(corners.size() / 3);

  const uint32_t meshSlot = MeshForMaterial(primitive.material);
  ModelMesh& mesh = model_->meshes[meshSlot];
  if (primitive.normal >= 0) {
    meshHasNormals_[meshSlot] = true;
  } else {
    meshMissesNormals_[meshSlot] = true;
  }
  std::unordered_map<uint32_t, uint32_t> meshVertex;  // primitive vertex -> mesh vertex
  auto vertexOf = [&](uint32_t v) -> uint32_t {
    auto found = meshVertex.find(v);
    if (found != meshVertex.end()) return found->second;
    CountElements(1);
    double world[3], moved[3];
    TransformPoint(placement.positions, positions.Element(v), world);
    axes_.Point(world, moved);
    const float position[3] = {static_cast<float>(moved[0]), static_cast<float>(moved[1]), static_cast<float>(moved[2])};
    const std::vector<Influence> influences = placement.skinned
                                                  ? VertexInfluences(joints, weights, v, attributesPath)
                                                  : std::vector<Influence>{Influence{placement.rigidBone, 1.0}};
    const uint32_t index = static_cast<uint32_t>(mesh.vertexPoints.size());
    mesh.vertexPoints.push_back(PointOf(position, BlendOf(influences)));
    mesh.uv.push_back(texcoords.count ? static_cast<float>(texcoords.Element(v)[0]) : 0.0f);
    mesh.uv.push_back(texcoords.count ? static_cast<float>(texcoords.Element(v)[1]) : 0.0f);
    double normal[3] = {0, 0, 0};
    if (normals.count) {
      double transformed[3];
      TransformDirection(placement.normals, normals.Element(v), transformed);
      axes_.Direction(transformed, normal);
      const double squared = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
      const double length = squared == 0.0 ? 1.0 : std::sqrt(squared);
      for (double& component : normal) component /= length;
    }
    for (double component : normal) mesh.normals.push_back(static_cast<float>(component));
    meshVertex.emplace(v, index);
    return index;
  };
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    const uint32_t a = vertexOf(corners[t]), b = vertexOf(corners[t + 1]), c = vertexOf(corners[t + 2]);
    // Stored clockwise about the front: glTF's counter-clockwise order turned
    // over, unless a mirroring transform has turned it over already.
    if (placement.mirrored) {
      mesh.corners.insert(mesh.corners.end(), {a, b, c});
    } else {
      mesh.corners.insert(mesh.corners.end(), {a, c, b});
    }
  }
}

void GeometryBuilder::AddNode(uint32_t node, const NodePlacement& placement) {
  const uint32_t meshIndex = static_cast<uint32_t>(document_.nodes[node].mesh);
  for (uint32_t p = 0; p < document_.meshes[meshIndex].primitives.size(); ++p) AddPrimitive(meshIndex, p, placement);
}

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
  ComputeWorld(document_, AllNodesTopDown(document_), RestPoses(document_), &world);
  // Per node: the bone of the nearest joint at or above it, or -1.
  std::vector<int32_t> boneAbove(document_.nodes.size(), -1);
  for (uint32_t node : AllNodesTopDown(document_)) {
    const int32_t parent = document_.parent[node];
    boneAbove[node] = skeleton_.boneOfNode[node] >= 0 ? skeleton_.boneOfNode[node]
                      : parent >= 0                   ? boneAbove[static_cast<size_t>(parent)]
                                                      : -1;
  }
  for (uint32_t node : SceneNodesDepthFirst(document_)) {
    const GltfNode& source = document_.nodes[node];
    if (source.mesh < 0) continue;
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
      if (Invert(skeleton_.restWorld[static_cast<size_t>(bone)], &restInverse)) {
        positions = Multiply(skeleton_.bindWorld[static_cast<size_t>(bone)], Multiply(restInverse, world[node]));
      }
    }
    AddNode(node, Placement(positions, false, bone >= 0 ? static_cast<uint32_t>(bone) : 0));
  }
  for (size_t m = 0; m < model_->meshes.size(); ++m) {
    if (!meshMissesNormals_[m]) continue;
    model_->meshes[m].normals.clear();
    if (meshHasNormals_[m]) {
      model_->warnings.push_back("mesh " + model_->meshes[m].texture +
                                 " has primitives with and without NORMAL; its normals are left to the normals command");
    }
  }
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

void BuildGeometry(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                   const AxesMapping& axes, uint64_t inputBytes, GltfModel* model) {
  GeometryBuilder(document, buffers, skeleton, axes, inputBytes, model).Run();
}
