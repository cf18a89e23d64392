#include "assembled_model.h"

#include <memory>
#include <new>

#include "load_boundary.h"
#include "name_index.h"

namespace ORVA {

ovSKNAssembledModel::~ovSKNAssembledModel() = default;

ovSKNAssembledModelUnified::~ovSKNAssembledModelUnified() {
  delete meshGroup;
  delete skeleton;
}

ovSKNAssembledModel* LinkSkeleton(const MeshGroup& meshGroup, const Skeleton& skeleton, const char** errorText) {
  return LoadOrNone<ovSKNAssembledModel>(errorText, [&]() -> ovSKNAssembledModel* {
    std::unique_ptr<ovSKNAssembledModel> link(new ovSKNAssembledModel(&meshGroup, &skeleton));
    const uint32_t bindingCount = meshGroup.BindingCount();
    link->boneTable.Allocate(bindingCount);
    NameIndex bones;
    for (uint32_t b = 0; b < skeleton.BoneCount(); ++b) bones.Add(skeleton.BoneName(b), static_cast<int32_t>(b));
    for (uint32_t i = 0; i < bindingCount; ++i) link->boneTable[i] = bones.Find(meshGroup.bindings[i]);
    return link.release();
  });
}

}  // namespace ORVA
