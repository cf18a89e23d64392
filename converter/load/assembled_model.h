// The link between a mesh group and a skeleton: for every binding of the
// mesh group, the number of the skeleton bone with the same name, or -1.
#pragma once
#include <cstdint>

#include "load_boundary.h"
#include "mesh_group.h"
#include "orl.h"
#include "skeleton.h"

namespace ORVA {

class ovSKNAssembledModel {
 public:
  ovSKNAssembledModel(const MeshGroup* meshGroup, const Skeleton* skeleton)
      : meshGroup(meshGroup), skeleton(skeleton) {}
  virtual ~ovSKNAssembledModel();

  const MeshGroup* GetMeshGroup() const { return meshGroup; }
  int32_t BoneOfBinding(uint32_t binding) const { return boneTable[binding]; }

  const MeshGroup* meshGroup;  // not owned
  const Skeleton* skeleton;    // not owned
  OXP::orlVector<int32_t> boneTable;
};

// A link that owns its mesh group and skeleton.
class ovSKNAssembledModelUnified : public ovSKNAssembledModel {
 public:
  ovSKNAssembledModelUnified(MeshGroup* meshGroup, Skeleton* skeleton) : ovSKNAssembledModel(meshGroup, skeleton) {}
  ~ovSKNAssembledModelUnified() override;
};

// Matches bindings to bones by exact name (the lowest bone number wins). An
// unmatched binding gets -1 and does not fail the link. Both arguments must
// outlive the result, which the caller owns.
Loaded<ovSKNAssembledModel> LinkSkeleton(const MeshGroup& meshGroup, const Skeleton& skeleton);

}  // namespace ORVA
