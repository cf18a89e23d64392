// Sampling a skeleton pose: the bind pose or an animation at a time.
#pragma once
#include <cstdint>

#include "animation_pack.h"
#include "bone_transform.h"
#include "skeleton.h"

namespace ORVA {

enum PoseKind : int32_t {
  kPoseBind = 1,
  kPoseAnimation = 2,
};

struct PoseRequest {
  int32_t kind = kPoseBind;
  float scale = 1.0f;
  float startTime = 0.0f;
  int32_t loop = 0;  // non-zero for looping
  const SequenceBinding* binding = nullptr;  // kind 2 only
};

// Fills one matrix per bone into each given output: model-space (required),
// parent-relative (local) and skinning (model-space times inverse bind).
// No request means the bind pose. In an animation, a bone without a track and
// the parts a track marks as taken from the bind pose keep their bind values.
void ComputePose(const PoseRequest* request, float time, const Skeleton& skeleton, Matrix34* modelSpace,
                 Matrix34* local, Matrix34* skinning);

}  // namespace ORVA
