// The bone hierarchy of a model: each bone's bind transform relative to its
// parent, and the inverse of each bone's model-space bind matrix. Parents
// always come before their children.
#pragma once
#include <cstdint>

#include "bone_transform.h"
#include "load_boundary.h"
#include "orl.h"

namespace ORVA {

class Bone {
 public:
  BoneTransform bindTransform;  // relative to the parent
  int32_t parent = -1;          // -1 for a root
  OXP::orlString name;
};

class Skeleton {
 public:
  uint32_t BoneCount() const { return bones.Count(); }
  const Bone& GetBone(uint32_t i) const { return bones[i]; }
  const OXP::orlString& BoneName(uint32_t i) const { return bones[i].name; }
  int32_t BoneParent(uint32_t i) const { return bones[i].parent; }
  const Matrix34& InverseBindMatrix(uint32_t i) const { return inverseBindMatrices[i]; }

  OXP::orlVector<Bone> bones;
  OXP::orlVector<Matrix34> inverseBindMatrices;
};

// Reads the AX3Skeleton of the model resourceName (none: the first one of the
// file; container_models.h) from a container image. A missing skeleton gives
// an error with no first line of its own; malformed data gives the library's
// message, the byte offset, the record (and bone) and the reason.
Loaded<Skeleton> LoadSkeleton(const uint8_t* bytes, uint32_t size, const char* resourceName = nullptr);

}  // namespace ORVA
