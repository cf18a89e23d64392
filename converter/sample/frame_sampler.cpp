/*
 * Prepares read-only per-model tables once and per-thread scratch buffers, then samples each
 * frame. Sampling poses the skeleton, widens each binding's skinning matrix to doubles, and runs a
 * point pass that blends the matrices per point and gathers bounds. FrameTables can be shared by
 * many FrameScratch objects, each owning its own buffers. Points are grouped into chunks of
 * kChunkPoints, each recording the range of blends it uses. When every range fits kWindowBlends, a
 * scratch holds only a window of blend matrices.
 */
#include "frame_sampler.h"

#include "point_pass.h"

namespace ORVA {

namespace {

// The one place that picks the pass.
PointPassFunction ChoosePointPass(PointPass pass) {
#if OM_WIDE_POINT_PASS
  if (pass == PointPass::kAutomatic && WidePointPassAvailable()) return WidePointPass;
#else
  (void)pass;
#endif
  return PortablePointPass;
}

}  // namespace

// Inverted bounds (mins 1e10, maxs -1e10), so the first MergeFrameBounds takes the frame's values
// on every axis.
FrameBounds EmptyModelBounds() { return FrameBounds{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}, 0.0f, 0.0f}; }

void MergeFrameBounds(FrameBounds& model, const FrameBounds& frame) {
  for (int axis = 0; axis < 3; ++axis) {
    if (model.mins[axis] > frame.mins[axis]) model.mins[axis] = frame.mins[axis];
    if (model.maxs[axis] < frame.maxs[axis]) model.maxs[axis] = frame.maxs[axis];
  }
  if (model.yawRadius < frame.yawRadius) model.yawRadius = frame.yawRadius;
  if (model.allRadius < frame.allRadius) model.allRadius = frame.allRadius;
}

FrameTables::FrameTables(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link)
    : skeleton_(skeleton), group_(group) {
  const uint32_t bones = skeleton.BoneCount();
  // The link does not change while frames are sampled: each binding's bone is
  // looked up once.
  bindingBones_.resize(group.BindingCount());
  for (uint32_t b = 0; b < bindingBones_.size(); ++b) {
    const int32_t bone = link.BoneOfBinding(b);
    // A bone index outside the skeleton counts as unlinked (-1), which WidenBindingMatrices turns
    // into the identity.
    bindingBones_[b] = bone >= 0 && static_cast<uint32_t>(bone) < bones ? bone : -1;
  }
  // The weight table holds the blends one after another.
  const uint32_t weightCount = group.weights.Count();
  blendEnds_.assign(group.BlendCount(), 0);
  weightBindings_.resize(weightCount);
  weightValues_.resize(weightCount);
  for (uint32_t w = 0; w < weightCount; ++w) {
    const WeightRecord& record = group.weights[w];
    // Each blend's end is one past its last weight: weights of blends 0, 0, 2 give ends {2, 0, 3}
    // before the fill below.
    blendEnds_[record.blend] = w + 1;
    weightBindings_[w] = record.binding;
    weightValues_[w] = record.weight;
  }
  // A blend without weights takes the end of the one before, so it spans no weights: {2, 0, 3}
  // becomes {2, 2, 3}.
  for (uint32_t b = 1; b < blendEnds_.size(); ++b)
    if (blendEnds_[b] < blendEnds_[b - 1]) blendEnds_[b] = blendEnds_[b - 1];
  const uint32_t pointCount = group.PointCount();
  pointX_.resize(pointCount);
  pointY_.resize(pointCount);
  pointZ_.resize(pointCount);
  for (uint32_t p = 0; p < pointCount; ++p) {
    const Vector4& point = group.points[p];
    pointX_[p] = point.x;
    pointY_[p] = point.y;
    pointZ_[p] = point.z;
  }
  uint32_t needed = 0;
  for (uint32_t start = 0; start < pointCount; start += kChunkPoints) {
    const uint32_t stop = pointCount - start < kChunkPoints ? pointCount : start + kChunkPoints;
    // low and high bound the blends this chunk's points use, with high one past the last. Starting
    // high at low + 1 keeps the range from being empty.
    uint32_t low = group.pointBlends[start], high = low + 1;
    for (uint32_t p = start; p < stop; ++p) {
      const uint32_t blend = group.pointBlends[p];
      if (blend < low) low = blend;
      if (blend >= high) high = blend + 1;
    }
    if (high > needed) needed = high;
    chunkLow_.push_back(low);
    chunkHigh_.push_back(high);
    // The running maximum of high: the blends needed by this chunk and all chunks before it.
    chunkBlendEnds_.push_back(needed);
    if (high - low > windowBlends_) windowBlends_ = high - low;
  }
  // Windowed only when the widest chunk range fits kWindowBlends; the scratch then sizes its blend
  // matrices by windowBlends_ rather than by the blend count.
  windowed_ = windowBlends_ <= kWindowBlends;
}

uint64_t FrameTables::ScratchBytes() const {
  const uint64_t blends = windowed_ ? windowBlends_ : blendEnds_.size();
  return 3 * sizeof(Matrix34) * uint64_t{skeleton_.BoneCount()} +
         kMatrixPairs * sizeof(FrameDoublePair) * uint64_t{bindingBones_.size()} +
         kMatrixEntries * sizeof(double) * blends;
}

FrameScratch::FrameScratch(const FrameTables& tables, PointPass pass)
    : tables_(tables), pointPass_(ChoosePointPass(pass)) {
  const uint32_t bones = tables.skeleton_.BoneCount();
  modelSpace_.Allocate(bones);
  local_.Allocate(bones);
  skinning_.Allocate(bones);
  bindingMatrices_.resize(tables.bindingBones_.size() * kMatrixPairs);
  const size_t blends = tables.windowed_ ? tables.windowBlends_ : tables.blendEnds_.size();
  blendMatrices_.resize(blends * kMatrixEntries);
}

FrameBounds FrameScratch::Sample(const PoseRequest* request, float time) {
  ComputePose(request, time, tables_.skeleton_, modelSpace_.Data(), local_.Data(), skinning_.Data());
  WidenBindingMatrices();
  const PointPassInput in{
      {tables_.blendEnds_.data(), tables_.weightBindings_.data(), tables_.weightValues_.data(),
       bindingMatrices_.data()},
      tables_.pointX_.data(),
      tables_.pointY_.data(),
      tables_.pointZ_.data(),
      tables_.group_.pointBlends.Data(),
      tables_.group_.PointCount(),
      tables_.chunkLow_.data(),
      tables_.chunkHigh_.data(),
      tables_.chunkBlendEnds_.data(),
      static_cast<uint32_t>(tables_.chunkLow_.size()),
      tables_.windowed_};
  PointBounds bounds;
  // The bounds are reset before the portable pass redoes the frame, so nothing from the refused
  // attempt is merged in.
  if (!pointPass_(in, blendMatrices_.data(), &bounds)) {
    // The frame is made again by the one-point loop.
    bounds = PointBounds();
    PortablePointPass(in, blendMatrices_.data(), &bounds);
  }
  return bounds.Result();
}

// Each binding follows the skinning matrix of its bone; an unlinked one stays
// put. Its entries are widened once here rather than once per weight.
void FrameScratch::WidenBindingMatrices() {
  const std::vector<int32_t>& bindingBones = tables_.bindingBones_;
  for (uint32_t b = 0; b < bindingBones.size(); ++b) {
    const Matrix34 matrix = bindingBones[b] >= 0 ? skinning_[bindingBones[b]] : IdentityMatrix();
    const float* entries = &matrix.m[0][0];
    // Each binding takes kMatrixPairs pairs; matrix entries 2e and 2e + 1 go into pair e.
    DoublePair* widened = &bindingMatrices_[static_cast<size_t>(b) * kMatrixPairs];
    for (uint32_t e = 0; e < kMatrixPairs; ++e)
      widened[e] = DoublePair{static_cast<double>(entries[2 * e]), static_cast<double>(entries[2 * e + 1])};
  }
}

}  // namespace ORVA
