#include "frame_sampler.h"

#include <cmath>

namespace ORVA {

FrameSampler::FrameSampler(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link)
    : skeleton_(skeleton), group_(group), link_(link) {
  const uint32_t bones = skeleton.BoneCount();
  modelSpace_.Allocate(bones);
  local_.Allocate(bones);
  skinning_.Allocate(bones);
  bindingMatrices_.resize(group.BindingCount());
  blendMatrices_.resize(group.BlendCount());
  // The weight table holds the blends one after another.
  blendEnds_.assign(group.BlendCount(), 0);
  for (uint32_t w = 0; w < group.weights.Count(); ++w) blendEnds_[group.weights[w].blend] = w + 1;
  for (uint32_t b = 1; b < blendEnds_.size(); ++b)
    if (blendEnds_[b] < blendEnds_[b - 1]) blendEnds_[b] = blendEnds_[b - 1];
}

FrameBounds FrameSampler::Sample(const PoseRequest* request, float time) {
  ComputePose(request, time, skeleton_, modelSpace_.Data(), local_.Data(), skinning_.Data());
  return DeformedBounds();
}

FrameBounds FrameSampler::DeformedBounds() {
  // Each binding follows the skinning matrix of its bone; an unlinked one stays put.
  for (uint32_t b = 0; b < bindingMatrices_.size(); ++b) {
    const int32_t bone = link_.BoneOfBinding(b);
    bindingMatrices_[b] = bone >= 0 && static_cast<uint32_t>(bone) < skinning_.Count() ? skinning_[bone]
                                                                                          : IdentityMatrix();
  }
  // Each blend is the weighted sum of its bindings' matrices, once per frame,
  // summed in double precision and rounded once.
  uint32_t first = 0;
  for (uint32_t b = 0; b < blendMatrices_.size(); ++b) {
    double sum[12] = {};
    for (uint32_t w = first; w < blendEnds_[b]; ++w) {
      const WeightRecord& record = group_.weights[w];
      const float* m = &bindingMatrices_[record.binding].m[0][0];
      for (int e = 0; e < 12; ++e) sum[e] += static_cast<double>(record.weight) * m[e];
    }
    first = blendEnds_[b];
    float* out = &blendMatrices_[b].m[0][0];
    for (int e = 0; e < 12; ++e) out[e] = static_cast<float>(sum[e]);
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
