// Reading AX3Skeleton: bone records (parent + 1 or 0, name, position,
// rotation) and the inverse bind matrices derived from them.
#include <memory>
#include <new>

#include "container_models.h"
#include "load_boundary.h"
#include "om_schema.h"
#include "orl_media_container.h"
#include "skeleton.h"

namespace ORVA {

namespace {

void ReadBones(OXP::orlMemReader& data, Skeleton& skeleton) {
  const uint32_t count = data.ReadUInt32();
  if (count > data.Remaining() / kBoneRecordSize) throw OXP::orlMemReaderOutOfBoundsException();
  skeleton.bones.Allocate(count);
  for (uint32_t i = 0; i < count; ++i) {
    Bone& bone = skeleton.bones[i];
    const uint32_t parentField = data.ReadUInt32();
    if (parentField > i) throw OXP::orlMalformedDataException();
    bone.parent = static_cast<int32_t>(parentField) - 1;
    bone.name = data.ReadOptionalString();
    data.ReadVector3(bone.bindTransform.position);
    data.ReadVector4(bone.bindTransform.rotation);
  }
}

void ComputeInverseBindMatrices(Skeleton& skeleton) {
  const uint32_t count = skeleton.bones.Count();
  skeleton.inverseBindMatrices.Allocate(count);
  for (uint32_t i = 0; i < count; ++i) {
    const Bone& bone = skeleton.bones[i];
    Matrix34 matrix = bone.bindTransform.ToMatrix();
    if (bone.parent >= 0) matrix = MultiplyAffine(skeleton.inverseBindMatrices[bone.parent], matrix);
    skeleton.inverseBindMatrices[i] = matrix;
  }
  for (uint32_t i = 0; i < count; ++i) skeleton.inverseBindMatrices[i] = RigidInverse(skeleton.inverseBindMatrices[i]);
}

}  // namespace

Skeleton* LoadSkeleton(const uint8_t* bytes, uint32_t size, const char* resourceName, const char** errorText) {
  return LoadOrNone<Skeleton>(errorText, [&]() -> Skeleton* {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    std::unique_ptr<Skeleton> skeleton(new Skeleton());
    OXP::orlResourceCursor cursor = FindModelResource(container, kTypeSkeleton, resourceName);
    if (!cursor.IsFound()) return nullptr;
    OXP::orlMemReader data = cursor.ParseHeader();
    ReadBones(data, *skeleton);
    ComputeInverseBindMatrices(*skeleton);
    return skeleton.release();
  });
}

}  // namespace ORVA
