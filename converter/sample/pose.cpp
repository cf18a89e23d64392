/*
 * Turns a pose request and a time into per-bone matrices. LocalTransform picks one bone's
 * parent-relative transform: the bind pose, identity for an unknown kind, or an animation track
 * with bind-pose overrides. ComputePose chains those down the skeleton into model space, then
 * optionally into skinning matrices.
 */
#include "pose.h"

#include "om_schema.h"

namespace ORVA {

namespace {

BoneTransform LocalTransform(const PoseRequest* request, float time, const Skeleton& skeleton, uint32_t bone) {
  if (!request || request->kind == kPoseBind) return skeleton.GetBone(bone).bindTransform;
  if (request->kind != kPoseAnimation) return BoneTransform::Identity();
  const SequenceBinding& binding = *request->binding;
  const int32_t track = binding.boneTracks[bone];
  if (track < 0) return skeleton.GetBone(bone).bindTransform;
  BoneTransform result;
  // Time is measured from the request's start and then scaled; for example, startTime 2, scale 0.5
  // and time 4 give sampleTime 1.
  const float sampleTime = (time - request->startTime) * request->scale;
  binding.animation->Evaluate(result, static_cast<uint32_t>(track), sampleTime, request->loop != 0, bone);
  // A track the exporter marked as carrying no data leaves those components
  // at the bone's bind pose, which only the skeleton knows.
  const uint32_t flags = binding.animation->tracks[static_cast<uint32_t>(track)].flags;
  const BoneTransform& bind = skeleton.GetBone(bone).bindTransform;
  if (flags & kTrackPositionFromBind)
    for (int axis = 0; axis < 3; ++axis) result.position[axis] = bind.position[axis];
  if (flags & kTrackRotationFromBind)
    for (int component = 0; component < 4; ++component) result.rotation[component] = bind.rotation[component];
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
    // The parent's model-space matrix must already be filled, so bones go in index order and each
    // parent's index must be below its child's. A root (parent < 0) keeps its local matrix as is.
    modelSpace[i] = parent >= 0 ? MultiplyAffine(modelSpace[parent], matrix) : matrix;
  }
  // This runs as a second pass, after every model-space matrix exists.
  if (skinning)
    for (uint32_t i = 0; i < count; ++i) skinning[i] = MultiplyAffine(modelSpace[i], skeleton.InverseBindMatrix(i));
}

}  // namespace ORVA
