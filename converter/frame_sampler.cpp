#include "frame_sampler.h"

#include <cmath>
#include <cstring>

namespace ORVA {

FrameSampler::FrameSampler(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link)
    : skeleton_(skeleton), group_(group), link_(link) {
  const uint32_t bones = skeleton.BoneCount();
  modelSpace_.Allocate(bones);
  local_.Allocate(bones);
  skinning_.Allocate(bones);
  bindingMatrices_.Allocate(group.BindingCount());
  blendSums_.Allocate(group.BlendCount());
  blendMatrices_.Allocate(group.BlendCount());
}

FrameBounds FrameSampler::Sample(const PoseRequest* request, float time) {
  ComputePose(request, time, skeleton_, modelSpace_.Data(), local_.Data(), skinning_.Data());
  return DeformedBounds();
}

FrameBounds FrameSampler::DeformedBounds() {
  // Each binding follows the skinning matrix of its bone; an unlinked one stays put.
  for (uint32_t b = 0; b < bindingMatrices_.Count(); ++b) {
    const int32_t bone = link_.BoneOfBinding(b);
    bindingMatrices_[b] = bone >= 0 && static_cast<uint32_t>(bone) < skinning_.Count() ? skinning_[bone]
                                                                                          : IdentityMatrix();
  }
  // Each blend is the weighted sum of its bindings' matrices, once per frame.
  if (blendSums_.Count()) std::memset(blendSums_.Data(), 0, sizeof(double[12]) * blendSums_.Count());
  for (const WeightRecord& record : group_.weights) {
    const float* m = &bindingMatrices_[record.binding].m[0][0];
    double* sum = blendSums_[record.blend];
    for (int e = 0; e < 12; ++e) sum[e] += static_cast<double>(record.weight) * m[e];
  }
  for (uint32_t b = 0; b < blendMatrices_.Count(); ++b) {
    float* m = &blendMatrices_[b].m[0][0];
    for (int e = 0; e < 12; ++e) m[e] = static_cast<float>(blendSums_[b][e]);
  }

  FrameBounds bounds{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}, 0.0f, 0.0f};
  const uint32_t pointCount = group_.PointCount();
  for (uint32_t p = 0; p < pointCount; ++p) {
    const Vector4 point = TransformVector(blendMatrices_[group_.pointBlends[p]], group_.points[p]);
    const float xyz[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
      if (xyz[axis] < bounds.mins[axis]) bounds.mins[axis] = xyz[axis];
      if (xyz[axis] > bounds.maxs[axis]) bounds.maxs[axis] = xyz[axis];
    }
    const double planar = static_cast<double>(point.x) * point.x + static_cast<double>(point.y) * point.y;
    const float yaw = std::sqrt(static_cast<float>(planar));
    const float all = std::sqrt(static_cast<float>(planar + static_cast<double>(point.z) * point.z));
    if (all > bounds.allRadius) bounds.allRadius = all;
    if (yaw > bounds.yawRadius) bounds.yawRadius = yaw;
  }
  return bounds;
}

}  // namespace ORVA
