/*
 * Picks one skin and turns its joints into bones where every parent comes before its children.
 * OrderJoints links each joint to its nearest joint ancestor, skipping nodes that are not joints.
 * NameBones gives each bone a unique name. BuildSkeleton inverts the inverse bind matrices,
 * carries them into world space through the transform SkinSpace picks, and records world matrices
 * from the rest poses. Every bone's bind and rest world scales must be uniform and match the first
 * bone's within a relative tolerance, or the import is refused with the JSON path to blame;
 * without a skin the result is one identity bone named root.
 */
#include "gltf_skeleton.h"

#include <cmath>
#include <unordered_set>

#include "gltf_accessor.h"
#include "gltf_error.h"
#include "gltf_scene.h"

namespace {

// Scales that differ by less than this (relative) count as equal: exporters
// write 1.0000001 for 1.
constexpr double kScaleTolerance = 1e-3;

// Relative test: 1 and 1.0000001 differ by 1e-7, well under 1e-3 times 1.0000001, so they match; 1
// and 1.01 do not. Two zeros match because 0 <= 0.
bool NearlyEqual(double a, double b) { return std::fabs(a - b) <= kScaleTolerance * std::fmax(std::fabs(a), std::fabs(b)); }

// The uniform scale of m, or a refusal naming the joint.
double UniformScale(const Affine& m, const std::string& path, const char* what, const std::string& joint) {
  const double sx = ColumnLength(m, 0), sy = ColumnLength(m, 1), sz = ColumnLength(m, 2);
  // !(sx > 0) also rejects a zero column and NaN, which NearlyEqual alone would let through for 0,
  // 0, 0.
  if (!(sx > 0) || !NearlyEqual(sx, sy) || !NearlyEqual(sx, sz)) {
    Refuse(path, "joint \"%s\": the %s scale is not uniform (%g %g %g)", joint.c_str(), what, sx, sy, sz);
  }
  // The mean of three lengths already known to agree within the tolerance.
  return (sx + sy + sz) / 3;
}

int32_t FindSkin(const GltfDocument& document, const std::string& name) {
  for (size_t s = 0; s < document.skins.size(); ++s) {
    if (document.skins[s].name == name) return static_cast<int32_t>(s);
  }
  Refuse("/skins", "no skin is named \"%s\"", name.c_str());
}

void OrderJoints(const GltfDocument& document, const GltfSkin& skin, GltfSkeleton* skeleton) {
  const size_t nodeCount = document.nodes.size();
  std::vector<int32_t> jointOfNode(nodeCount, -1);
  // Maps each node to its index in the skin's joint list; nodes outside the skin stay -1.
  for (size_t j = 0; j < skin.joints.size(); ++j) jointOfNode[skin.joints[j]] = static_cast<int32_t>(j);
  // Per node: its nearest ancestor that is a joint, or -1.
  std::vector<int32_t> jointAncestor(nodeCount, -1);
  // AllNodesTopDown visits a parent before its children, so jointAncestor[p] is final when a child
  // reads it. Example: A (joint) above B (not a joint) above C (joint): B gets A, and C, seeing
  // that B is no joint, takes B's ancestor A.
  for (uint32_t node : AllNodesTopDown(document)) {
    const int32_t p = document.parent[node];
    if (p >= 0) jointAncestor[node] = jointOfNode[static_cast<size_t>(p)] >= 0 ? p : jointAncestor[static_cast<size_t>(p)];
  }
  auto jointParent = [&](uint32_t node) { return jointAncestor[node]; };
  skeleton->boneOfJoint.assign(skin.joints.size(), -1);
  for (uint32_t joint : skin.joints) {
    // The joint's chain of joint ancestors not yet placed, placed top-down.
    std::vector<uint32_t> chain;
    // Climbs joint ancestors until one already has a bone or the top is passed, so the chain
    // reversed is top-down and each bone's parent bone exists first. Example: joints listed
    // [child, top] give the chain [child, top], placed as top = bone 0, child = bone 1.
    for (int32_t n = static_cast<int32_t>(joint); n >= 0 && skeleton->boneOfNode[static_cast<size_t>(n)] < 0;
         n = jointParent(static_cast<uint32_t>(n))) {
      chain.push_back(static_cast<uint32_t>(n));
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const int32_t bone = static_cast<int32_t>(skeleton->boneNode.size());
      const int32_t parentNode = jointParent(*it);
      skeleton->boneNode.push_back(static_cast<int32_t>(*it));
      // parentNode is a joint of this skin placed earlier in this chain or in an earlier pass, so
      // its boneOfNode is already set.
      skeleton->parent.push_back(parentNode < 0 ? -1 : skeleton->boneOfNode[static_cast<size_t>(parentNode)]);
      skeleton->boneOfNode[*it] = bone;
      skeleton->boneOfJoint[static_cast<size_t>(jointOfNode[*it])] = bone;
    }
  }
}

void NameBones(const GltfDocument& document, GltfSkeleton* skeleton) {
  std::unordered_set<std::string> taken;
  for (int32_t node : skeleton->boneNode) {
    const std::string& name = document.nodes[static_cast<size_t>(node)].name;
    // Unnamed nodes are called node_<index>.
    std::string chosen = name.empty() ? "node_" + std::to_string(node) : name;
    // Tracks find their bones by name, so two joints may not share one.
    while (taken.count(chosen)) chosen += "_" + std::to_string(node);
    taken.insert(chosen);
    skeleton->names.push_back(chosen);
  }
}

std::vector<Affine> InverseBindMatrices(const GltfDocument& document, const GltfBufferSet& buffers, uint32_t skinIndex,
                                        uint64_t inputBytes) {
  const GltfSkin& skin = document.skins[skinIndex];
  std::vector<Affine> matrices(skin.joints.size(), IdentityAffine());
  // A skin without inverse bind matrices binds every joint at identity.
  if (skin.inverseBindMatrices < 0) return matrices;
  const uint32_t accessor = static_cast<uint32_t>(skin.inverseBindMatrices);
  const AccessorValues values =
      ReadAccessor(document, buffers, accessor, AccessorUse{"inverseBindMatrices", "MAT4", kAcceptFloat, false},
                   "/skins/" + std::to_string(skinIndex) + "/inverseBindMatrices", inputBytes);
  // More matrices than joints is accepted; the extras are not read.
  if (values.count < skin.joints.size()) {
    Refuse("/skins/" + std::to_string(skinIndex) + "/inverseBindMatrices", "%llu matrices for %zu joints",
           static_cast<unsigned long long>(values.count), skin.joints.size());
  }
  for (size_t j = 0; j < skin.joints.size(); ++j) {
    const double* a = values.Element(j);
    // Elements are column-major, so 3, 7, 11 and 15 form the bottom row; any projective part is
    // refused.
    if (a[3] != 0 || a[7] != 0 || a[11] != 0 || a[15] != 1) {
      Refuse("/accessors/" + std::to_string(accessor), "matrix %zu: the last row is not 0 0 0 1", j);
    }
    matrices[j] = FromColumnMajor(a);
  }
  return matrices;
}

// Sum of absolute differences over the top three rows, used only to compare two candidates.
double Distance(const Affine& a, const Affine& b) {
  double sum = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) sum += std::fabs(a.m[r][c] - b.m[r][c]);
  }
  return sum;
}

// The space the inverse bind matrices map from: that of the nodes above the
// skeleton (their transforms applied, as exporters write it), or world space
// itself when that puts the first root joint's bind transform clearly nearer
// its rest transform (a file whose inverse bind matrices include the nodes
// above the skeleton).
Affine SkinSpace(const GltfDocument& document, const std::vector<Affine>& world, uint32_t rootNode,
                 const Affine& rootInverseBind) {
  const int32_t parent = document.parent[rootNode];
  // A root joint without a parent has no nodes above it, so skin space is world space.
  if (parent < 0) return IdentityAffine();
  const Affine above = world[static_cast<size_t>(parent)];
  Affine bind;
  // A matrix that cannot be inverted falls back to the nodes above; BuildSkeleton then refuses
  // that same matrix for bone 0.
  if (!Invert(rootInverseBind, &bind)) return above;
  const double fromAbove = Distance(Multiply(above, bind), world[rootNode]);
  const double fromWorld = Distance(bind, world[rootNode]);
  // World space wins only when it is less than half as far, so near ties keep the transform of the
  // nodes above.
  return fromWorld < 0.5 * fromAbove ? IdentityAffine() : above;
}

}  // namespace

int32_t FirstSkinOfScene(const GltfDocument& document) {
  for (uint32_t node : SceneNodesDepthFirst(document)) {
    if (document.nodes[node].mesh >= 0 && document.nodes[node].skin >= 0) return document.nodes[node].skin;
  }
  return -1;
}

GltfSkeleton BuildSkeleton(const GltfDocument& document, const GltfBufferSet& buffers, const std::string* skinName,
                           uint64_t inputBytes) {
  GltfSkeleton skeleton;
  skeleton.boneOfNode.assign(document.nodes.size(), -1);
  int32_t skin = skinName ? FindSkin(document, *skinName) : FirstSkinOfScene(document);
  // When no mesh of the scene uses a skin, the file's first skin is taken; a named skin reaching
  // here is never negative.
  if (skin < 0 && !document.skins.empty()) skin = 0;
  skeleton.skin = skin;
  if (skin < 0) {
    // The single bone has no node and identity transforms; boneOfJoint stays empty.
    skeleton.boneNode = {-1};
    skeleton.parent = {-1};
    skeleton.names = {"root"};
    skeleton.bindWorld = {IdentityAffine()};
    skeleton.restWorld = {IdentityAffine()};
    return skeleton;
  }
  const GltfSkin& source = document.skins[static_cast<size_t>(skin)];
  OrderJoints(document, source, &skeleton);
  NameBones(document, &skeleton);
  const std::vector<Affine> inverseBind = InverseBindMatrices(document, buffers, static_cast<uint32_t>(skin), inputBytes);

  std::vector<Affine> world;
  // World matrices exist only for joints and their ancestors; the other entries are not filled.
  ComputeWorld(document, WithAncestorsTopDown(document, source.joints), RestPoses(document), &world);
  const size_t boneCount = skeleton.boneNode.size();
  std::vector<int32_t> jointOfBone(boneCount);
  // Inverts boneOfJoint; every bone came from a joint, so each entry is set.
  for (size_t j = 0; j < source.joints.size(); ++j) jointOfBone[static_cast<size_t>(skeleton.boneOfJoint[j])] = static_cast<int32_t>(j);
  const std::string skinPath = "/skins/" + std::to_string(skin);
  // Bone 0 is the first root joint placed, and its inverse bind alone decides the space used for
  // every bone.
  skeleton.skinToWorld = SkinSpace(document, world, static_cast<uint32_t>(skeleton.boneNode[0]),
                                   inverseBind[static_cast<size_t>(jointOfBone[0])]);
  double bindScale = 0, restScale = 0;
  for (size_t b = 0; b < boneCount; ++b) {
    const uint32_t node = static_cast<uint32_t>(skeleton.boneNode[b]);
    const std::string& name = skeleton.names[b];
    Affine bind;
    if (!Invert(inverseBind[static_cast<size_t>(jointOfBone[b])], &bind)) {
      Refuse(skinPath + "/inverseBindMatrices", "the matrix of joint \"%s\" cannot be inverted", name.c_str());
    }
    // Bind world transform is T times the inverse of the inverse bind matrix.
    skeleton.bindWorld.push_back(Multiply(skeleton.skinToWorld, bind));
    skeleton.restWorld.push_back(world[node]);
    // The node's own scale is the likelier cause; it is named first.
    const std::string nodePath = "/nodes/" + std::to_string(node);
    const double restS = UniformScale(skeleton.restWorld[b], nodePath, "world", name);
    const double bindS = UniformScale(skeleton.bindWorld[b], skinPath + "/inverseBindMatrices", "bind", name);
    // The first bone sets the reference scales; every later bone is compared with bone 0, not with
    // its parent.
    if (b == 0) {
      bindScale = bindS;
      restScale = restS;
    } else if (!NearlyEqual(restS, restScale)) {
      Refuse(nodePath, "joint \"%s\": the world scale %g differs from joint \"%s\"'s %g", name.c_str(), restS,
             skeleton.names[0].c_str(), restScale);
    } else if (!NearlyEqual(bindS, bindScale)) {
      Refuse(skinPath + "/inverseBindMatrices", "joint \"%s\": the bind scale %g differs from joint \"%s\"'s %g",
             name.c_str(), bindS, skeleton.names[0].c_str(), bindScale);
    }
  }
  return skeleton;
}
