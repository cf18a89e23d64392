#include "pose.h"

namespace ORVA {

namespace {

BoneTransform LocalTransform(const PoseRequest* request, float time, const Skeleton& skeleton, uint32_t bone) {
  if (!request || request->kind == kPoseBind) return skeleton.GetBone(bone).bindTransform;
  if (request->kind != kPoseAnimation) return BoneTransform::Identity();
  const SequenceBinding& binding = *request->binding;
  const int32_t track = binding.boneTracks[bone];
  if (track < 0) return skeleton.GetBone(bone).bindTransform;
  BoneTransform result;
  const float sampleTime = (time - request->startTime) * request->scale;
  binding.animation->Evaluate(result, static_cast<uint32_t>(track), sampleTime, request->loop != 0, bone);
  return result;
}

}  // namespace

void ComputePose(const PoseRequest* request, float time, const Skeleton& skeleton, Matrix34* modelSpace,
                 Matrix34* local, Matrix34* skinning) {
  const uint32_t count = skeleton.BoneCount();
  for (uint32_t i = 0; i < count; ++i) {
    const Matrix34 matrix = LocalTransform(request, time, skeleton, i).ToMatrix();
    if (local) local[i] = matrix;
    const int32_t parent = skeleton.BoneParent(i);
    modelSpace[i] = parent >= 0 ? MultiplyAffine(modelSpace[parent], matrix) : matrix;
  }
  if (skinning)
    for (uint32_t i = 0; i < count; ++i) skinning[i] = MultiplyAffine(modelSpace[i], skeleton.InverseBindMatrix(i));
}

}  // namespace ORVA
