// Samples one DPM frame: the pose of every bone and the bounds of every
// point of the mesh group deformed by that pose.
//
// The work is split in two: FrameTables holds what depends only on the model
// (built once, read-only afterwards, so any number of samplers may share it,
// on any number of threads), and FrameScratch holds one frame's working
// matrices (one per sampler). Both are sized when they are made, so sampling
// a frame allocates nothing. Frames sampled apart are combined with
// MergeFrameBounds in frame order.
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

// The bounds before any frame is merged in: empty boxes, zero radii.
FrameBounds EmptyModelBounds();

// Widens `model` by one frame's bounds. A value replaces the current one only
// when it is strictly beyond it, so merging frames in frame order gives the
// same bits whichever thread sampled them.
void MergeFrameBounds(FrameBounds& model, const FrameBounds& frame);

// Two doubles operated on together (one SSE2 register on x86-64); each lane
// is computed exactly as a lone double would be.
typedef double FrameDoublePair __attribute__((vector_size(16)));

// How the deformed points are walked. Both give the same bits; kPortable is
// the one-point-at-a-time loop, kAutomatic uses the processor's wider vector
// units (four points at a time) where it has them.
enum class PointPass { kAutomatic, kPortable };

// True when kAutomatic takes the four-points-at-a-time pass on this processor.
bool WidePointPassAvailable();

// A point pass (point_pass.h): the bounds of every point deformed by its
// blend matrix, the matrices made chunk by chunk into `matrices`. False when
// the pass cannot tell the bounds; they are then made again by the one-point
// loop. FrameScratch picks its pass once, when it is made.
struct PointPassInput;
struct PointBounds;
typedef bool (*PointPassFunction)(const PointPassInput& in, double* matrices, PointBounds* bounds);

// The constant per-model tables. The skeleton, group and link must outlive it.
class FrameTables {
 public:
  FrameTables(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link);

  const Skeleton& skeleton() const { return skeleton_; }
  const MeshGroup& group() const { return group_; }
  // The bytes of one FrameScratch's matrices for this model.
  uint64_t ScratchBytes() const;

 private:
  friend class FrameScratch;

  const Skeleton& skeleton_;
  const MeshGroup& group_;
  // A model may have more blends than a bounded vector of matrices holds, so
  // these are plain vectors.
  std::vector<int32_t> bindingBones_;  // skinning matrix of each binding; -1: identity
  std::vector<uint32_t> blendEnds_;     // one past each blend's last weight record
  std::vector<uint32_t> weightBindings_;  // each weight record's binding
  std::vector<float> weightValues_;       // each weight record's weight
  // x, y and z of every point, each coordinate in its own run so that
  // neighbouring points load together.
  std::vector<float> pointX_, pointY_, pointZ_;
  // The points are deformed in chunks of kChunkPoints, and the blends a chunk
  // uses are made just before it, while they stay in the cache. When every
  // chunk's points use a short run of blends [chunkLow_, chunkHigh_) (as when
  // each point has its own blend), a chunk's blends are made into a small
  // window; otherwise into a table of all blends, the blends below
  // chunkBlendEnds_[c] (all that chunk c or earlier ones use) before chunk c.
  std::vector<uint32_t> chunkLow_, chunkHigh_, chunkBlendEnds_;
  bool windowed_ = false;
  uint32_t windowBlends_ = 0;  // the longest chunk run, when windowed_
};

// One sampler's working matrices for the model of `tables`.
class FrameScratch {
 public:
  explicit FrameScratch(const FrameTables& tables, PointPass pass = PointPass::kAutomatic);

  // Computes the pose for (request, time); afterwards LocalMatrices() holds
  // each bone's matrix relative to its parent.
  FrameBounds Sample(const PoseRequest* request, float time);
  const Matrix34* LocalMatrices() const { return local_.Data(); }

 private:
  void WidenBindingMatrices();

  const FrameTables& tables_;
  PointPassFunction pointPass_;
  OXP::orlVector<Matrix34> modelSpace_;
  OXP::orlVector<Matrix34> local_;
  OXP::orlVector<Matrix34> skinning_;
  std::vector<FrameDoublePair> bindingMatrices_;  // each binding's matrix widened to double
  // Blend matrices (a chunk's window, or every blend), rounded to float32 and
  // held widened to double, row by row, so the point pass multiplies without
  // converting them per point.
  std::vector<double> blendMatrices_;
};

}  // namespace ORVA
