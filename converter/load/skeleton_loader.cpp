// Reading AX3Skeleton: bone records (parent + 1 or 0, name, position,
// rotation) and the inverse bind matrices derived from them.
#include <memory>
#include <new>
#include <string>

#include "container_models.h"
#include "load_boundary.h"
#include "om_schema.h"
#include "orl_media_container.h"
#include "skeleton.h"

namespace ORVA {

namespace {

// "bone 3: parent field 7 does not name an earlier bone (0 for none, 1 to 3)".
std::string ParentReason(uint32_t bone, uint32_t parentField) {
  const std::string text = "bone " + std::to_string(bone) + ": parent field " + std::to_string(parentField);
  // The first bone can only be a root, so any nonzero field gets its own wording.
  if (bone == 0) return text + " must be 0: the first bone has no earlier one";
  return text + " does not name an earlier bone (0 for none, 1 to " + std::to_string(bone) + ")";
}

void ReadBones(OXP::orlMemReader& data, Skeleton& skeleton) {
  const om::Where countAt = data.Here();
  const uint32_t count = data.ReadUInt32();
  data.RequireRecords(count, kBoneRecordSize, "bones", countAt);
  skeleton.bones.Allocate(count);
  for (uint32_t i = 0; i < count; ++i) {
    Bone& bone = skeleton.bones[i];
    const om::Where parentAt = data.Here();
    const uint32_t parentField = data.ReadUInt32();
    // The field is the parent's index plus one, with 0 for a root. Refusing fields above i keeps
    // every parent before its child: bone 3 with field 2 gets parent 1, and field 4 or more is
    // refused.
    if (parentField > i) throw OXP::orlMalformedDataException(parentAt, ParentReason(i, parentField));
    bone.parent = static_cast<int32_t>(parentField) - 1;
    bone.name = data.ReadOptionalString();
    data.ReadVector3(bone.bindTransform.position);
    data.ReadVector4(bone.bindTransform.rotation);
  }
}

void ComputeInverseBindMatrices(Skeleton& skeleton) {
  const uint32_t count = skeleton.bones.Count();
  skeleton.inverseBindMatrices.Allocate(count);
  // The first pass builds each bone's model-space bind matrix from its parent's entry. That entry
  // is already model-space because the parent comes earlier.
  for (uint32_t i = 0; i < count; ++i) {
    const Bone& bone = skeleton.bones[i];
    Matrix34 matrix = bone.bindTransform.ToMatrix();
    if (bone.parent >= 0) matrix = MultiplyAffine(skeleton.inverseBindMatrices[bone.parent], matrix);
    skeleton.inverseBindMatrices[i] = matrix;
  }
  // Inversion waits until every model-space matrix exists, since children read their parents'
  // entries during the first pass.
  for (uint32_t i = 0; i < count; ++i) skeleton.inverseBindMatrices[i] = RigidInverse(skeleton.inverseBindMatrices[i]);
}

}  // namespace

Loaded<Skeleton> LoadSkeleton(const uint8_t* bytes, uint32_t size, const char* resourceName) {
  return LoadOrError<Skeleton>([&]() -> Loaded<Skeleton> {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    auto skeleton = std::make_unique<Skeleton>();
    OXP::orlResourceCursor cursor = FindModelResource(container, kTypeSkeleton, resourceName);
    // A missing skeleton is returned directly as the error rather than thrown.
    if (!cursor.IsFound()) return MissingResource(container, kTypeSkeleton, resourceName);
    OXP::orlMemReader data = cursor.ParseHeader();
    InRecord(data, [&] {
      ReadBones(data, *skeleton);
      ComputeInverseBindMatrices(*skeleton);
    });
    return skeleton;
  });
}

}  // namespace ORVA
