// Samples one DPM frame: the pose of every bone and the bounds of every
// point of the mesh group deformed by that pose. All working tables are
// allocated once, so sampling a frame allocates nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "assembled_model.h"
#include "bone_transform.h"
#include "mesh_group.h"
#include "orl.h"
#include "pose.h"
#include "skeleton.h"

namespace ORVA {

struct FrameBounds {
  float mins[3];
  float maxs[3];
  float yawRadius;  // largest sqrt(x^2 + y^2)
  float allRadius;  // largest sqrt(x^2 + y^2 + z^2)
};

class FrameSampler {
 public:
  FrameSampler(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link);

  // Computes the pose for (request, time); afterwards LocalMatrices() holds
  // each bone's matrix relative to its parent.
  FrameBounds Sample(const PoseRequest* request, float time);
  const Matrix34* LocalMatrices() const { return local_.Data(); }

 private:
  FrameBounds DeformedBounds();

  const Skeleton& skeleton_;
  const MeshGroup& group_;
  const ovSKNAssembledModel& link_;
  OXP::orlVector<Matrix34> modelSpace_;
  OXP::orlVector<Matrix34> local_;
  OXP::orlVector<Matrix34> skinning_;
  // Working tables sized once; a model may have more blends than a bounded
  // vector of matrices holds, so these are plain vectors.
  std::vector<Matrix34> bindingMatrices_;
  std::vector<uint32_t> blendEnds_;  // one past each blend's last weight record
  std::vector<Matrix34> blendMatrices_;
};

}  // namespace ORVA
