// For the tests: one model's tables with one scratch, frames sampled one
// after another (the program shares the tables between the scratches of its
// threads, frame_pass.h).
#pragma once
#include "frame_sampler.h"

namespace ORVA {

// One model's tables with one scratch: frames sampled one after another.
class FrameSampler {
 public:
  FrameSampler(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link,
               PointPass pass = PointPass::kAutomatic)
      : tables_(skeleton, group, link), scratch_(tables_, pass) {}

  FrameBounds Sample(const PoseRequest* request, float time) { return scratch_.Sample(request, time); }
  const Matrix34* LocalMatrices() const { return scratch_.LocalMatrices(); }
  const FrameTables& Tables() const { return tables_; }

 private:
  FrameTables tables_;
  FrameScratch scratch_;
};

}  // namespace ORVA
