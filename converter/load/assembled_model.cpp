/*
 * Links a mesh group to a skeleton by putting every bone name into a name index once and then
 * looking up each binding's name, so BoneOfBinding is a plain table read; the unified link also
 * deletes the mesh group and skeleton it holds.
 */
#include "assembled_model.h"

#include <memory>
#include <new>

#include "load_boundary.h"
#include "name_index.h"

namespace ORVA {

ovSKNAssembledModel::~ovSKNAssembledModel() = default;

// Only the unified link deletes these; the base destructor leaves both parts to their owner.
ovSKNAssembledModelUnified::~ovSKNAssembledModelUnified() {
  delete meshGroup;
  delete skeleton;
}

Loaded<ovSKNAssembledModel> LinkSkeleton(const MeshGroup& meshGroup, const Skeleton& skeleton) {
  return LoadOrError<ovSKNAssembledModel>([&]() -> Loaded<ovSKNAssembledModel> {
    auto link = std::make_unique<ovSKNAssembledModel>(&meshGroup, &skeleton);
    const uint32_t bindingCount = meshGroup.BindingCount();
    link->boneTable.Allocate(bindingCount);
    NameIndex bones;
    for (uint32_t b = 0; b < skeleton.BoneCount(); ++b) bones.Add(skeleton.BoneName(b), static_cast<int32_t>(b));
    for (uint32_t i = 0; i < bindingCount; ++i) link->boneTable[i] = bones.Find(meshGroup.bindings[i]);
    return link;
  });
}

}  // namespace ORVA
