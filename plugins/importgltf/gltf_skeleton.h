// The skeleton of the import: the chosen skin's joints in an order where
// every parent comes before its children (the skin's own order where it
// allows), their names, and their bind transforms in world space. A joint's
// bind transform is the inverse of its inverse bind matrix, carried into
// world space by T, the transform of the nodes above the skeleton (or none,
// for a file whose inverse bind matrices include them already); the
// vertices' positions map through T too. A file without a skin gets the one
// bone `root` at the origin.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gltf_buffers.h"
#include "gltf_document.h"
#include "gltf_math.h"

struct GltfSkeleton {
  int32_t skin = -1;                   // the chosen skin, or -1 (one bone `root`)
  std::vector<int32_t> boneNode;       // per bone: its node (-1 for `root`)
  std::vector<int32_t> parent;         // per bone: an earlier bone or -1
  std::vector<std::string> names;
  std::vector<int32_t> boneOfJoint;    // per joint of the skin: its bone
  std::vector<int32_t> boneOfNode;     // per node: its bone, or -1
  std::vector<Affine> bindWorld;       // per bone: world bind transform, scale included
  std::vector<Affine> restWorld;       // per bone: world transform at rest, scale included
  Affine skinToWorld = IdentityAffine();  // T
};

// Picks the skin (the one named by skinName when given, else the first that a
// mesh of the scene uses, else the first of the file) and builds the
// skeleton. Refuses: no skin of that name, an inverse bind matrix that is
// missing or cannot be inverted, a bind or rest scale that is not uniform or
// differs from joint to joint (naming the joint).
GltfSkeleton BuildSkeleton(const GltfDocument& document, const GltfBufferSet& buffers, const std::string* skinName,
                           uint64_t inputBytes);

// The skin the scene's meshes use first, or -1.
int32_t FirstSkinOfScene(const GltfDocument& document);
