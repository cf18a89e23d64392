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
  void ComputeBlendMatrices();
  FrameBounds DeformedBounds() const;
  FrameBounds DeformedBoundsAnyW() const;

  const Skeleton& skeleton_;
  const MeshGroup& group_;
  OXP::orlVector<Matrix34> modelSpace_;
  OXP::orlVector<Matrix34> local_;
  OXP::orlVector<Matrix34> skinning_;
  // Working tables sized once; a model may have more blends than a bounded
  // vector of matrices holds, so these are plain vectors.
  std::vector<int32_t> bindingBones_;  // skinning matrix of each binding; -1: identity
  // Two doubles operated on together (one SSE2 register on x86-64); each
  // lane is computed exactly as a lone double would be.
  typedef double DoublePair __attribute__((vector_size(16)));
  std::vector<DoublePair> bindingMatrices_;  // each binding's matrix widened to double
  std::vector<uint32_t> blendEnds_;  // one past each blend's last weight record
  // Each blend's matrix, rounded to float32 and held widened to double, row
  // by row, so the point pass multiplies without converting it per point.
  std::vector<double> blendMatrices_;
  std::vector<double> pointCoordinates_;  // x, y, z of every point, widened once
  bool unitW_ = true;  // every point has w = 1, so the translation column is added as is
};

}  // namespace ORVA
