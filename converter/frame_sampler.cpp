#include "frame_sampler.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define OM_WIDE_POINT_PASS 1
#endif

namespace ORVA {

namespace {

constexpr uint32_t kMatrixEntries = 12;
constexpr uint32_t kMatrixPairs = kMatrixEntries / 2;
// Points per chunk of the point pass: a multiple of the four points the wide
// pass takes at a time, and few enough that the chunk's blend matrices stay
// in the first-level cache.
constexpr uint32_t kChunkPoints = 256;

typedef float FloatPair __attribute__((vector_size(8)));
typedef FrameDoublePair DoublePair;

// Both entries rounded to float32 and widened back.
DoublePair RoundToFloat(DoublePair value) {
  return __builtin_convertvector(__builtin_convertvector(value, FloatPair), DoublePair);
}

#if OM_WIDE_POINT_PASS

// What the wide pass reads and writes.
struct WideInput {
  const double* pointX;
  const double* pointY;
  const double* pointZ;
  const uint32_t* pointBlends;
  uint32_t groupEnd;  // the points below it, a multiple of four, are taken four at a time
  const uint32_t* chunkBlendEnds;
  uint32_t blendsNeeded;  // every blend any point uses lies below it
  const uint32_t* blendEnds;
  const uint32_t* weightBindings;
  const double* weightValues;
  const double* bindingMatrices;  // 12 per binding, row by row
  double* blendMatrices;          // 12 per blend, row by row
};

// The running bounds of each of the four lanes; lane l saw the points
// p = 4i + l in their order.
struct WideLanes {
  float mins[3][4];
  float maxs[3][4];
  double planar[4];
  double all[4];
};

// Blends [first, end), as ComputeBlendMatrices makes them: each entry summed
// in double from +0, weight by weight in record order, and rounded once to
// float32; four entries (one row) at a time.
__attribute__((target("avx2"))) void WideBlendMatrices(const WideInput& in, uint32_t first, uint32_t end) {
  uint32_t w = first == 0 ? 0 : in.blendEnds[first - 1];
  for (uint32_t b = first; b < end; ++b) {
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd(), s2 = _mm256_setzero_pd();
    for (const uint32_t stop = in.blendEnds[b]; w < stop; ++w) {
      const __m256d k = _mm256_broadcast_sd(&in.weightValues[w]);
      const double* m = in.bindingMatrices + static_cast<size_t>(in.weightBindings[w]) * kMatrixEntries;
      s0 = _mm256_add_pd(s0, _mm256_mul_pd(k, _mm256_loadu_pd(m)));
      s1 = _mm256_add_pd(s1, _mm256_mul_pd(k, _mm256_loadu_pd(m + 4)));
      s2 = _mm256_add_pd(s2, _mm256_mul_pd(k, _mm256_loadu_pd(m + 8)));
    }
    double* out = in.blendMatrices + static_cast<size_t>(b) * kMatrixEntries;
    _mm256_storeu_pd(out, _mm256_cvtps_pd(_mm256_cvtpd_ps(s0)));
    _mm256_storeu_pd(out + 4, _mm256_cvtps_pd(_mm256_cvtpd_ps(s1)));
    _mm256_storeu_pd(out + 8, _mm256_cvtps_pd(_mm256_cvtpd_ps(s2)));
  }
}

// Row `row` of four points' blend matrices, one coordinate per lane:
// ((m[0] * x + m[1] * y) + m[2] * z) + m[3] in double, rounded to float32 -
// per lane the operations of the one-point loop.
__attribute__((target("avx2"))) inline __m128 WideRow(const double* m0, const double* m1, const double* m2,
                                                        const double* m3, __m256d x, __m256d y, __m256d z) {
  // a = (m0[0], m0[1], m2[0], m2[1]), b likewise for m1 and m3; c and d the
  // same for entries 2 and 3. Unpacking pairs them into columns.
  const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(m0)), _mm_loadu_pd(m2), 1);
  const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(m1)), _mm_loadu_pd(m3), 1);
  const __m256d c = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(m0 + 2)), _mm_loadu_pd(m2 + 2), 1);
  const __m256d d = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(m1 + 2)), _mm_loadu_pd(m3 + 2), 1);
  const __m256d column0 = _mm256_unpacklo_pd(a, b);
  const __m256d column1 = _mm256_unpackhi_pd(a, b);
  const __m256d column2 = _mm256_unpacklo_pd(c, d);
  const __m256d column3 = _mm256_unpackhi_pd(c, d);
  const __m256d sum = _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(column0, x), _mm256_mul_pd(column1, y)), _mm256_mul_pd(column2, z)),
      column3);
  return _mm256_cvtpd_ps(sum);
}

// The blends and the bounds of the points below in.groupEnd, four points at
// a time, chunk by chunk; then the blends any remaining point needs.
__attribute__((target("avx2"))) void WideBounds(const WideInput& in, WideLanes* lanes) {
  __m128 minX = _mm_set1_ps(1e10f), minY = minX, minZ = minX;
  __m128 maxX = _mm_set1_ps(-1e10f), maxY = maxX, maxZ = maxX;
  __m256d planarMax = _mm256_setzero_pd(), allMax = _mm256_setzero_pd();
  uint32_t ready = 0;
  for (uint32_t start = 0, chunk = 0; start < in.groupEnd; start += kChunkPoints, ++chunk) {
    if (in.chunkBlendEnds[chunk] > ready) {
      WideBlendMatrices(in, ready, in.chunkBlendEnds[chunk]);
      ready = in.chunkBlendEnds[chunk];
    }
    const uint32_t stop = in.groupEnd - start < kChunkPoints ? in.groupEnd : start + kChunkPoints;
    for (uint32_t p = start; p < stop; p += 4) {
      const double* m0 = in.blendMatrices + static_cast<size_t>(in.pointBlends[p]) * kMatrixEntries;
      const double* m1 = in.blendMatrices + static_cast<size_t>(in.pointBlends[p + 1]) * kMatrixEntries;
      const double* m2 = in.blendMatrices + static_cast<size_t>(in.pointBlends[p + 2]) * kMatrixEntries;
      const double* m3 = in.blendMatrices + static_cast<size_t>(in.pointBlends[p + 3]) * kMatrixEntries;
      const __m256d x = _mm256_loadu_pd(in.pointX + p);
      const __m256d y = _mm256_loadu_pd(in.pointY + p);
      const __m256d z = _mm256_loadu_pd(in.pointZ + p);
      const __m128 dx = WideRow(m0, m1, m2, m3, x, y, z);
      const __m128 dy = WideRow(m0 + 4, m1 + 4, m2 + 4, m3 + 4, x, y, z);
      const __m128 dz = WideRow(m0 + 8, m1 + 8, m2 + 8, m3 + 8, x, y, z);
      // min_ps(a, b) is a < b ? a : b and max_ps(a, b) is a > b ? a : b, so
      // each lane keeps its first of equal values, as the one-point loop does.
      minX = _mm_min_ps(dx, minX);
      minY = _mm_min_ps(dy, minY);
      minZ = _mm_min_ps(dz, minZ);
      maxX = _mm_max_ps(dx, maxX);
      maxY = _mm_max_ps(dy, maxY);
      maxZ = _mm_max_ps(dz, maxZ);
      const __m256d wx = _mm256_cvtps_pd(dx), wy = _mm256_cvtps_pd(dy), wz = _mm256_cvtps_pd(dz);
      const __m256d planar = _mm256_add_pd(_mm256_mul_pd(wx, wx), _mm256_mul_pd(wy, wy));
      const __m256d all = _mm256_add_pd(planar, _mm256_mul_pd(wz, wz));
      planarMax = _mm256_max_pd(planar, planarMax);
      allMax = _mm256_max_pd(all, allMax);
    }
  }
  if (in.blendsNeeded > ready) WideBlendMatrices(in, ready, in.blendsNeeded);
  _mm_storeu_ps(lanes->mins[0], minX);
  _mm_storeu_ps(lanes->mins[1], minY);
  _mm_storeu_ps(lanes->mins[2], minZ);
  _mm_storeu_ps(lanes->maxs[0], maxX);
  _mm_storeu_ps(lanes->maxs[1], maxY);
  _mm_storeu_ps(lanes->maxs[2], maxZ);
  _mm256_storeu_pd(lanes->planar, planarMax);
  _mm256_storeu_pd(lanes->all, allMax);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The lanes' values merged in lane order with `better` (strictly beyond).
// False when two lanes hold equal values with different bits (+0 and -0):
// which came first in point order is then not known here.
template <typename Better>
bool MergeLanes(const float lanes[4], float start, Better better, float* result) {
  float value = start;
  for (int l = 0; l < 4; ++l)
    if (better(lanes[l], value)) value = lanes[l];
  for (int l = 0; l < 4; ++l)
    if (lanes[l] == value && !SameBits(lanes[l], value)) return false;
  *result = value;
  return true;
}

#endif  // OM_WIDE_POINT_PASS

}  // namespace

bool WidePointPassAvailable() {
#if OM_WIDE_POINT_PASS
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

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
  const uint32_t weightCount = group.weights.Count();
  blendEnds_.assign(group.BlendCount(), 0);
  weightBindings_.resize(weightCount);
  weightValues_.resize(weightCount);
  for (uint32_t w = 0; w < weightCount; ++w) {
    const WeightRecord& record = group.weights[w];
    blendEnds_[record.blend] = w + 1;
    weightBindings_[w] = record.binding;
    weightValues_[w] = record.weight;
  }
  for (uint32_t b = 1; b < blendEnds_.size(); ++b)
    if (blendEnds_[b] < blendEnds_[b - 1]) blendEnds_[b] = blendEnds_[b - 1];
  const uint32_t pointCount = group.PointCount();
  pointX_.resize(pointCount);
  pointY_.resize(pointCount);
  pointZ_.resize(pointCount);
  for (uint32_t p = 0; p < pointCount; ++p) {
    const Vector4& point = group.points[p];
    if (point.w != 1.0f) unitW_ = false;
    pointX_[p] = point.x;
    pointY_[p] = point.y;
    pointZ_[p] = point.z;
  }
  uint32_t needed = 0;
  for (uint32_t start = 0; start < pointCount; start += kChunkPoints) {
    const uint32_t stop = pointCount - start < kChunkPoints ? pointCount : start + kChunkPoints;
    for (uint32_t p = start; p < stop; ++p)
      if (group.pointBlends[p] >= needed) needed = group.pointBlends[p] + 1;
    chunkBlendEnds_.push_back(needed);
  }
}

FrameScratch::FrameScratch(const FrameTables& tables, PointPass pass)
    : tables_(tables), wide_(pass == PointPass::kAutomatic && tables.unitW_ && WidePointPassAvailable()) {
  const uint32_t bones = tables.skeleton_.BoneCount();
  modelSpace_.Allocate(bones);
  local_.Allocate(bones);
  skinning_.Allocate(bones);
  bindingMatrices_.resize(tables.bindingBones_.size() * kMatrixPairs);
  blendMatrices_.resize(tables.blendEnds_.size() * kMatrixEntries);
}

FrameBounds FrameScratch::Sample(const PoseRequest* request, float time) {
  ComputePose(request, time, tables_.skeleton_, modelSpace_.Data(), local_.Data(), skinning_.Data());
  WidenBindingMatrices();
  if (wide_) return DeformedBoundsWide();
  ComputeBlendMatrices(0, static_cast<uint32_t>(tables_.blendEnds_.size()));
  return tables_.unitW_ ? DeformedBounds() : DeformedBoundsAnyW();
}

// Each binding follows the skinning matrix of its bone; an unlinked one stays
// put. Its entries are widened once here rather than once per weight.
void FrameScratch::WidenBindingMatrices() {
  const std::vector<int32_t>& bindingBones = tables_.bindingBones_;
  for (uint32_t b = 0; b < bindingBones.size(); ++b) {
    const Matrix34 matrix = bindingBones[b] >= 0 ? skinning_[bindingBones[b]] : IdentityMatrix();
    const float* entries = &matrix.m[0][0];
    DoublePair* widened = &bindingMatrices_[static_cast<size_t>(b) * kMatrixPairs];
    for (uint32_t e = 0; e < kMatrixPairs; ++e)
      widened[e] = DoublePair{static_cast<double>(entries[2 * e]), static_cast<double>(entries[2 * e + 1])};
  }
}

// Each blend is the weighted sum of its bindings' matrices, once per frame,
// summed in double precision from +0 and rounded once to float32. Entries
// are summed two at a time; each one sees the same operations in the same
// order as on its own.
void FrameScratch::ComputeBlendMatrices(uint32_t first, uint32_t end) {
  const std::vector<uint32_t>& blendEnds = tables_.blendEnds_;
  const uint32_t* weightBindings = tables_.weightBindings_.data();
  const double* weightValues = tables_.weightValues_.data();
  uint32_t w = first == 0 ? 0 : blendEnds[first - 1];
  for (uint32_t b = first; b < end; ++b) {
    // Six named pairs rather than an array keep the sums in registers.
    DoublePair s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {};
    for (const uint32_t stop = blendEnds[b]; w < stop; ++w) {
      const double weight = weightValues[w];
      const DoublePair k = {weight, weight};
      const DoublePair* m = &bindingMatrices_[static_cast<size_t>(weightBindings[w]) * kMatrixPairs];
      s0 += k * m[0];
      s1 += k * m[1];
      s2 += k * m[2];
      s3 += k * m[3];
      s4 += k * m[4];
      s5 += k * m[5];
    }
    const DoublePair rounded[kMatrixPairs] = {RoundToFloat(s0), RoundToFloat(s1), RoundToFloat(s2),
                                              RoundToFloat(s3), RoundToFloat(s4), RoundToFloat(s5)};
    std::memcpy(&blendMatrices_[static_cast<size_t>(b) * kMatrixEntries], rounded, sizeof rounded);
  }
}

namespace {

// One point deformed by its blend matrix (w = 1), widened into the running
// bounds: the body of the one-point loop, shared by both passes.
struct PointBounds {
  float minX = 1e10f, minY = 1e10f, minZ = 1e10f;
  float maxX = -1e10f, maxY = -1e10f, maxZ = -1e10f;
  double planarMax = 0.0, allMax = 0.0;

  void Add(const double* m, double x, double y, double z) {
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

  // The radii only need the largest sum: rounding to float32 and the square
  // root never decrease, so rounding and rooting the largest sum once gives
  // the largest root of the rounded sums.
  FrameBounds Result() const {
    return FrameBounds{{minX, minY, minZ},
                       {maxX, maxY, maxZ},
                       std::sqrt(static_cast<float>(planarMax)),
                       std::sqrt(static_cast<float>(allMax))};
  }
};

}  // namespace

// The bounds keep the first of equal values (a later -0 does not replace +0),
// so points are visited in their own order.
FrameBounds FrameScratch::DeformedBounds() const {
  PointBounds bounds;
  const double* pointX = tables_.pointX_.data();
  const double* pointY = tables_.pointY_.data();
  const double* pointZ = tables_.pointZ_.data();
  const uint32_t* pointBlends = tables_.group_.pointBlends.Data();
  const double* blends = blendMatrices_.data();
  const uint32_t pointCount = tables_.group_.PointCount();
  for (uint32_t p = 0; p < pointCount; ++p)
    bounds.Add(blends + static_cast<size_t>(pointBlends[p]) * kMatrixEntries, pointX[p], pointY[p], pointZ[p]);
  return bounds.Result();
}

// Four points at a time, each lane keeping its own running bounds; the lanes
// are then merged, and the last (up to three) points added one by one. Only
// +0 and -0 compare equal with different bits, and when two lanes end on
// those the lanes cannot tell which came first: that frame takes the
// one-point loop over the blends already made.
FrameBounds FrameScratch::DeformedBoundsWide() {
#if OM_WIDE_POINT_PASS
  const uint32_t pointCount = tables_.group_.PointCount();
  WideInput in;
  in.pointX = tables_.pointX_.data();
  in.pointY = tables_.pointY_.data();
  in.pointZ = tables_.pointZ_.data();
  in.pointBlends = tables_.group_.pointBlends.Data();
  in.groupEnd = pointCount & ~3u;
  in.chunkBlendEnds = tables_.chunkBlendEnds_.data();
  in.blendsNeeded = tables_.chunkBlendEnds_.empty() ? 0 : tables_.chunkBlendEnds_.back();
  in.blendEnds = tables_.blendEnds_.data();
  in.weightBindings = tables_.weightBindings_.data();
  in.weightValues = tables_.weightValues_.data();
  in.bindingMatrices = reinterpret_cast<const double*>(bindingMatrices_.data());
  in.blendMatrices = blendMatrices_.data();
  WideLanes lanes;
  WideBounds(in, &lanes);

  PointBounds bounds;
  const auto less = [](float a, float b) { return a < b; };
  const auto greater = [](float a, float b) { return a > b; };
  if (!MergeLanes(lanes.mins[0], bounds.minX, less, &bounds.minX) ||
      !MergeLanes(lanes.mins[1], bounds.minY, less, &bounds.minY) ||
      !MergeLanes(lanes.mins[2], bounds.minZ, less, &bounds.minZ) ||
      !MergeLanes(lanes.maxs[0], bounds.maxX, greater, &bounds.maxX) ||
      !MergeLanes(lanes.maxs[1], bounds.maxY, greater, &bounds.maxY) ||
      !MergeLanes(lanes.maxs[2], bounds.maxZ, greater, &bounds.maxZ))
    return DeformedBounds();
  // The sums are never negative and never -0, so equal sums have equal bits.
  for (int l = 0; l < 4; ++l) {
    if (lanes.planar[l] > bounds.planarMax) bounds.planarMax = lanes.planar[l];
    if (lanes.all[l] > bounds.allMax) bounds.allMax = lanes.all[l];
  }
  for (uint32_t p = in.groupEnd; p < pointCount; ++p)
    bounds.Add(in.blendMatrices + static_cast<size_t>(in.pointBlends[p]) * kMatrixEntries, in.pointX[p],
               in.pointY[p], in.pointZ[p]);
  return bounds.Result();
#else
  ComputeBlendMatrices(0, static_cast<uint32_t>(tables_.blendEnds_.size()));
  return DeformedBounds();
#endif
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
