#include "frame_sampler.h"

#include <cmath>
#include <cstring>

namespace ORVA {

namespace {

constexpr uint32_t kMatrixEntries = 12;
constexpr uint32_t kMatrixPairs = kMatrixEntries / 2;

typedef float FloatPair __attribute__((vector_size(8)));
typedef FrameDoublePair DoublePair;

// Both entries rounded to float32 and widened back.
DoublePair RoundToFloat(DoublePair value) {
  return __builtin_convertvector(__builtin_convertvector(value, FloatPair), DoublePair);
}

}  // namespace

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
    bindingBones_[b] = bone >= 0 && static_cast<uint32_t>(bone) < bones ? bone : -1;
  }
  // The weight table holds the blends one after another.
  blendEnds_.assign(group.BlendCount(), 0);
  for (uint32_t w = 0; w < group.weights.Count(); ++w) blendEnds_[group.weights[w].blend] = w + 1;
  for (uint32_t b = 1; b < blendEnds_.size(); ++b)
    if (blendEnds_[b] < blendEnds_[b - 1]) blendEnds_[b] = blendEnds_[b - 1];
  pointCoordinates_.resize(static_cast<size_t>(group.PointCount()) * 3);
  for (uint32_t p = 0; p < group.PointCount(); ++p) {
    const Vector4& point = group.points[p];
    if (point.w != 1.0f) unitW_ = false;
    pointCoordinates_[3 * static_cast<size_t>(p)] = point.x;
    pointCoordinates_[3 * static_cast<size_t>(p) + 1] = point.y;
    pointCoordinates_[3 * static_cast<size_t>(p) + 2] = point.z;
  }
}

FrameScratch::FrameScratch(const FrameTables& tables) : tables_(tables) {
  const uint32_t bones = tables.skeleton_.BoneCount();
  modelSpace_.Allocate(bones);
  local_.Allocate(bones);
  skinning_.Allocate(bones);
  bindingMatrices_.resize(tables.bindingBones_.size() * kMatrixPairs);
  blendMatrices_.resize(tables.blendEnds_.size() * kMatrixEntries);
}

FrameBounds FrameScratch::Sample(const PoseRequest* request, float time) {
  ComputePose(request, time, tables_.skeleton_, modelSpace_.Data(), local_.Data(), skinning_.Data());
  ComputeBlendMatrices();
  return tables_.unitW_ ? DeformedBounds() : DeformedBoundsAnyW();
}

void FrameScratch::ComputeBlendMatrices() {
  // Each binding follows the skinning matrix of its bone; an unlinked one
  // stays put. Its entries are widened once here rather than once per weight.
  const std::vector<int32_t>& bindingBones = tables_.bindingBones_;
  for (uint32_t b = 0; b < bindingBones.size(); ++b) {
    const Matrix34 matrix = bindingBones[b] >= 0 ? skinning_[bindingBones[b]] : IdentityMatrix();
    const float* entries = &matrix.m[0][0];
    DoublePair* widened = &bindingMatrices_[static_cast<size_t>(b) * kMatrixPairs];
    for (uint32_t e = 0; e < kMatrixPairs; ++e)
      widened[e] = DoublePair{static_cast<double>(entries[2 * e]), static_cast<double>(entries[2 * e + 1])};
  }
  // Each blend is the weighted sum of its bindings' matrices, once per frame,
  // summed in double precision from +0 and rounded once to float32. Entries
  // are summed two at a time; each one sees the same operations in the same
  // order as on its own.
  const MeshGroup& group = tables_.group_;
  const std::vector<uint32_t>& blendEnds = tables_.blendEnds_;
  uint32_t first = 0;
  for (uint32_t b = 0; b < blendEnds.size(); ++b) {
    // Six named pairs rather than an array keep the sums in registers.
    DoublePair s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {};
    for (uint32_t w = first; w < blendEnds[b]; ++w) {
      const WeightRecord& record = group.weights[w];
      const double weight = record.weight;
      const DoublePair k = {weight, weight};
      const DoublePair* m = &bindingMatrices_[static_cast<size_t>(record.binding) * kMatrixPairs];
      s0 += k * m[0];
      s1 += k * m[1];
      s2 += k * m[2];
      s3 += k * m[3];
      s4 += k * m[4];
      s5 += k * m[5];
    }
    first = blendEnds[b];
    const DoublePair rounded[kMatrixPairs] = {RoundToFloat(s0), RoundToFloat(s1), RoundToFloat(s2),
                                              RoundToFloat(s3), RoundToFloat(s4), RoundToFloat(s5)};
    std::memcpy(&blendMatrices_[static_cast<size_t>(b) * kMatrixEntries], rounded, sizeof rounded);
  }
}

// The bounds keep the first of equal values (a later -0 does not replace +0),
// so points are visited in their own order. The radii only need the largest
// sum: rounding to float32 and the square root never decrease, so rounding
// and rooting the largest sum once gives the largest root of the rounded sums.
FrameBounds FrameScratch::DeformedBounds() const {
  float minX = 1e10f, minY = 1e10f, minZ = 1e10f;
  float maxX = -1e10f, maxY = -1e10f, maxZ = -1e10f;
  double planarMax = 0.0, allMax = 0.0;
  const double* points = tables_.pointCoordinates_.data();
  const uint32_t* pointBlends = tables_.group_.pointBlends.Data();
  const double* blends = blendMatrices_.data();
  const uint32_t pointCount = tables_.group_.PointCount();
  for (uint32_t p = 0; p < pointCount; ++p) {
    const double* m = blends + static_cast<size_t>(pointBlends[p]) * kMatrixEntries;
    const double x = points[3 * static_cast<size_t>(p)], y = points[3 * static_cast<size_t>(p) + 1],
                 z = points[3 * static_cast<size_t>(p) + 2];
    // Each row in double, left to right, rounded once; w = 1 adds the
    // translation unchanged.
    const float dx = static_cast<float>(m[0] * x + m[1] * y + m[2] * z + m[3]);
    const float dy = static_cast<float>(m[4] * x + m[5] * y + m[6] * z + m[7]);
    const float dz = static_cast<float>(m[8] * x + m[9] * y + m[10] * z + m[11]);
    minX = dx < minX ? dx : minX;
    minY = dy < minY ? dy : minY;
    minZ = dz < minZ ? dz : minZ;
    maxX = dx > maxX ? dx : maxX;
    maxY = dy > maxY ? dy : maxY;
    maxZ = dz > maxZ ? dz : maxZ;
    const double planar = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    const double all = planar + static_cast<double>(dz) * dz;
    planarMax = planar > planarMax ? planar : planarMax;
    allMax = all > allMax ? all : allMax;
  }
  return FrameBounds{{minX, minY, minZ},
                     {maxX, maxY, maxZ},
                     std::sqrt(static_cast<float>(planarMax)),
                     std::sqrt(static_cast<float>(allMax))};
}

// Points whose w is not 1 (not made by the mesh loader) take the general
// product with the whole point.
FrameBounds FrameScratch::DeformedBoundsAnyW() const {
  FrameBounds bounds = EmptyModelBounds();
  const MeshGroup& group = tables_.group_;
  const uint32_t pointCount = group.PointCount();
  for (uint32_t p = 0; p < pointCount; ++p) {
    const double* m = &blendMatrices_[static_cast<size_t>(group.pointBlends[p]) * kMatrixEntries];
    Matrix34 blend;
    for (uint32_t e = 0; e < kMatrixEntries; ++e) blend.m[e / 4][e % 4] = static_cast<float>(m[e]);
    const Vector4 point = TransformVector(blend, group.points[p]);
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
