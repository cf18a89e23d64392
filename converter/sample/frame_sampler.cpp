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
// Points per chunk: a multiple of the four points the wide pass takes at a
// time, and few enough that the chunk's blend matrices stay in the cache.
constexpr uint32_t kChunkPoints = 256;
// The longest run of blends a chunk may use for the small window.
constexpr uint32_t kWindowBlends = 4 * kChunkPoints;

typedef float FloatPair __attribute__((vector_size(8)));
typedef FrameDoublePair DoublePair;

// Both entries rounded to float32 and widened back.
DoublePair RoundToFloat(DoublePair value) {
  return __builtin_convertvector(__builtin_convertvector(value, FloatPair), DoublePair);
}

// What making blend matrices reads.
struct BlendInput {
  const uint32_t* blendEnds;
  const uint32_t* weightBindings;
  const float* weightValues;
  const DoublePair* bindingMatrices;  // 6 pairs per binding, row by row
};

// Each blend is the weighted sum of its bindings' matrices, summed in double
// precision from +0, weight by weight in record order, and rounded once to
// float32. Blends [first, end) go to out, 12 entries each. Entries are summed
// two at a time; each one sees the same operations in the same order as on
// its own.
void PortableBlendMatrices(const BlendInput& in, uint32_t first, uint32_t end, double* out) {
  uint32_t w = first == 0 ? 0 : in.blendEnds[first - 1];
  for (uint32_t b = first; b < end; ++b) {
    // Six named pairs rather than an array keep the sums in registers.
    DoublePair s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {};
    for (const uint32_t stop = in.blendEnds[b]; w < stop; ++w) {
      const double weight = in.weightValues[w];
      const DoublePair k = {weight, weight};
      const DoublePair* m = in.bindingMatrices + static_cast<size_t>(in.weightBindings[w]) * kMatrixPairs;
      s0 += k * m[0];
      s1 += k * m[1];
      s2 += k * m[2];
      s3 += k * m[3];
      s4 += k * m[4];
      s5 += k * m[5];
    }
    const DoublePair rounded[kMatrixPairs] = {RoundToFloat(s0), RoundToFloat(s1), RoundToFloat(s2),
                                              RoundToFloat(s3), RoundToFloat(s4), RoundToFloat(s5)};
    std::memcpy(out + static_cast<size_t>(b - first) * kMatrixEntries, rounded, sizeof rounded);
  }
}

}  // namespace

// The running bounds of the one-point loop, and the loop's body.
struct PointBounds {
  float minX = 1e10f, minY = 1e10f, minZ = 1e10f;
  float maxX = -1e10f, maxY = -1e10f, maxZ = -1e10f;
  double planarMax = 0.0, allMax = 0.0;

  // One point (w = 1) deformed by its blend matrix m.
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

namespace {

// The running bounds of each of the four lanes of the wide pass; lane l sees
// the points 4i + l, in their order.
struct WideLanes {
  float mins[3][4];
  float maxs[3][4];
  double planar[4];
  double all[4];
};

WideLanes EmptyLanes() {
  WideLanes lanes;
  for (int axis = 0; axis < 3; ++axis) {
    for (int l = 0; l < 4; ++l) {
      lanes.mins[axis][l] = 1e10f;
      lanes.maxs[axis][l] = -1e10f;
    }
  }
  for (int l = 0; l < 4; ++l) lanes.planar[l] = lanes.all[l] = 0.0;
  return lanes;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The lanes' values merged in lane order with `better` (strictly beyond).
// False when two lanes hold equal values with different bits (+0 and -0):
// which came first in point order is then not known here.
template <typename Better>
bool MergeLanes(const float lanes[4], Better better, float* value) {
  for (int l = 0; l < 4; ++l)
    if (better(lanes[l], *value)) *value = lanes[l];
  for (int l = 0; l < 4; ++l)
    if (lanes[l] == *value && !SameBits(lanes[l], *value)) return false;
  return true;
}

// Merges the lanes into the bounds of the points before them (none); false
// when the lanes cannot tell which zero came first.
bool MergeLanes(const WideLanes& lanes, PointBounds* bounds) {
  const auto less = [](float a, float b) { return a < b; };
  const auto greater = [](float a, float b) { return a > b; };
  if (!MergeLanes(lanes.mins[0], less, &bounds->minX) || !MergeLanes(lanes.mins[1], less, &bounds->minY) ||
      !MergeLanes(lanes.mins[2], less, &bounds->minZ) || !MergeLanes(lanes.maxs[0], greater, &bounds->maxX) ||
      !MergeLanes(lanes.maxs[1], greater, &bounds->maxY) || !MergeLanes(lanes.maxs[2], greater, &bounds->maxZ))
    return false;
  // The sums are never negative and never -0, so equal sums have equal bits.
  for (int l = 0; l < 4; ++l) {
    if (lanes.planar[l] > bounds->planarMax) bounds->planarMax = lanes.planar[l];
    if (lanes.all[l] > bounds->allMax) bounds->allMax = lanes.all[l];
  }
  return true;
}

#if OM_WIDE_POINT_PASS

// PortableBlendMatrices with one row (four entries) at a time.
__attribute__((target("avx2"))) void WideBlendMatrices(const BlendInput& in, uint32_t first, uint32_t end,
                                                         double* out) {
  const double* bindings = reinterpret_cast<const double*>(in.bindingMatrices);
  uint32_t w = first == 0 ? 0 : in.blendEnds[first - 1];
  for (uint32_t b = first; b < end; ++b) {
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd(), s2 = _mm256_setzero_pd();
    for (const uint32_t stop = in.blendEnds[b]; w < stop; ++w) {
      const __m256d k = _mm256_set1_pd(static_cast<double>(in.weightValues[w]));
      const double* m = bindings + static_cast<size_t>(in.weightBindings[w]) * kMatrixEntries;
      s0 = _mm256_add_pd(s0, _mm256_mul_pd(k, _mm256_loadu_pd(m)));
      s1 = _mm256_add_pd(s1, _mm256_mul_pd(k, _mm256_loadu_pd(m + 4)));
      s2 = _mm256_add_pd(s2, _mm256_mul_pd(k, _mm256_loadu_pd(m + 8)));
    }
    double* matrix = out + static_cast<size_t>(b - first) * kMatrixEntries;
    _mm256_storeu_pd(matrix, _mm256_cvtps_pd(_mm256_cvtpd_ps(s0)));
    _mm256_storeu_pd(matrix + 4, _mm256_cvtps_pd(_mm256_cvtpd_ps(s1)));
    _mm256_storeu_pd(matrix + 8, _mm256_cvtps_pd(_mm256_cvtpd_ps(s2)));
  }
}

// One row of four points' blend matrices m0..m3, one point per lane:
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

// WideRow for four points that share one blend matrix m.
__attribute__((target("avx2"))) inline __m128 SharedRow(const double* m, __m256d x, __m256d y, __m256d z) {
  const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(m), x),
                                                                _mm256_mul_pd(_mm256_broadcast_sd(m + 1), y)),
                                                  _mm256_mul_pd(_mm256_broadcast_sd(m + 2), z)),
                                    _mm256_broadcast_sd(m + 3));
  return _mm256_cvtpd_ps(sum);
}

// What the wide point pass reads.
struct WidePoints {
  const float* x;
  const float* y;
  const float* z;
  const uint32_t* blends;
};

// Points [start, stop) (a multiple of four apart), four at a time, into the
// lanes; blend b's matrix is at matrices + (b - firstBlend) * 12.
__attribute__((target("avx2"))) void WideChunk(const WidePoints& points, uint32_t start, uint32_t stop,
                                                 const double* matrices, uint32_t firstBlend, WideLanes* lanes) {
  __m128 minX = _mm_loadu_ps(lanes->mins[0]), minY = _mm_loadu_ps(lanes->mins[1]), minZ = _mm_loadu_ps(lanes->mins[2]);
  __m128 maxX = _mm_loadu_ps(lanes->maxs[0]), maxY = _mm_loadu_ps(lanes->maxs[1]), maxZ = _mm_loadu_ps(lanes->maxs[2]);
  __m256d planarMax = _mm256_loadu_pd(lanes->planar), allMax = _mm256_loadu_pd(lanes->all);
  for (uint32_t p = start; p < stop; p += 4) {
    const __m128i blends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(points.blends + p));
    const double* m0 = matrices + static_cast<size_t>(points.blends[p] - firstBlend) * kMatrixEntries;
    const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(points.x + p));
    const __m256d y = _mm256_cvtps_pd(_mm_loadu_ps(points.y + p));
    const __m256d z = _mm256_cvtps_pd(_mm_loadu_ps(points.z + p));
    __m128 dx, dy, dz;
    // Neighbouring points of one rigid part share their blend: its entries
    // are then broadcast, with no shuffling.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(blends, _mm_shuffle_epi32(blends, 0))) == 0xFFFF) {
      dx = SharedRow(m0, x, y, z);
      dy = SharedRow(m0 + 4, x, y, z);
      dz = SharedRow(m0 + 8, x, y, z);
    } else {
      const double* m1 = matrices + static_cast<size_t>(points.blends[p + 1] - firstBlend) * kMatrixEntries;
      const double* m2 = matrices + static_cast<size_t>(points.blends[p + 2] - firstBlend) * kMatrixEntries;
      const double* m3 = matrices + static_cast<size_t>(points.blends[p + 3] - firstBlend) * kMatrixEntries;
      dx = WideRow(m0, m1, m2, m3, x, y, z);
      dy = WideRow(m0 + 4, m1 + 4, m2 + 4, m3 + 4, x, y, z);
      dz = WideRow(m0 + 8, m1 + 8, m2 + 8, m3 + 8, x, y, z);
    }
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
  _mm_storeu_ps(lanes->mins[0], minX);
  _mm_storeu_ps(lanes->mins[1], minY);
  _mm_storeu_ps(lanes->mins[2], minZ);
  _mm_storeu_ps(lanes->maxs[0], maxX);
  _mm_storeu_ps(lanes->maxs[1], maxY);
  _mm_storeu_ps(lanes->maxs[2], maxZ);
  _mm256_storeu_pd(lanes->planar, planarMax);
  _mm256_storeu_pd(lanes->all, allMax);
}

#endif  // OM_WIDE_POINT_PASS

}  // namespace

// What a point pass reads: the model's tables and this frame's binding
// matrices.
struct PointPassInput {
  BlendInput blends;
  const float* x;
  const float* y;
  const float* z;
  const uint32_t* pointBlends;
  uint32_t pointCount;
  // The blends each chunk uses (frame_sampler.h, FrameTables).
  const uint32_t* chunkLow;
  const uint32_t* chunkHigh;
  const uint32_t* chunkBlendEnds;
  uint32_t chunks;
  bool windowed;
};

namespace {

// Walks the chunks in order: makes the blends chunk c uses (with makeBlends,
// into its window or after the blends made so far), then hands its points
// [start, stop) to deform(start, stop, firstBlend), blend b's matrix being at
// matrices + (b - firstBlend) * 12. Answers the last chunk's firstBlend.
template <typename MakeBlends, typename Deform>
inline uint32_t WalkChunks(const PointPassInput& in, double* matrices, MakeBlends makeBlends, Deform deform) {
  uint32_t ready = 0;       // blends made so far, without a window
  uint32_t firstBlend = 0;  // the blend whose matrix is first in matrices
  for (uint32_t chunk = 0; chunk < in.chunks; ++chunk) {
    const uint32_t start = chunk * kChunkPoints;
    const uint32_t stop = in.pointCount - start < kChunkPoints ? in.pointCount : start + kChunkPoints;
    if (in.windowed) {
      firstBlend = in.chunkLow[chunk];
      makeBlends(in.blends, firstBlend, in.chunkHigh[chunk], matrices);
    } else if (in.chunkBlendEnds[chunk] > ready) {
      makeBlends(in.blends, ready, in.chunkBlendEnds[chunk], matrices + static_cast<size_t>(ready) * kMatrixEntries);
      ready = in.chunkBlendEnds[chunk];
    }
    deform(start, stop, firstBlend);
  }
  return firstBlend;
}

// Points [start, stop) one by one into `bounds`.
inline void AddPoints(const PointPassInput& in, const double* matrices, uint32_t firstBlend, uint32_t start, uint32_t stop,
                      PointBounds* bounds) {
  PointBounds running = *bounds;
  for (uint32_t p = start; p < stop; ++p)
    running.Add(matrices + static_cast<size_t>(in.pointBlends[p] - firstBlend) * kMatrixEntries, in.x[p], in.y[p],
                in.z[p]);
  *bounds = running;
}

// The one-point loop, which visits the points in their own order: the bounds
// keep the first of equal values (a later -0 does not replace +0).
bool PortablePointPass(const PointPassInput& in, double* matrices, PointBounds* bounds) {
  WalkChunks(in, matrices, PortableBlendMatrices, [&](uint32_t start, uint32_t stop, uint32_t firstBlend) {
    AddPoints(in, matrices, firstBlend, start, stop, bounds);
  });
  return true;
}

#if OM_WIDE_POINT_PASS

// Four points at a time, each lane keeping its own running bounds; the lanes
// are then merged and the last (up to three) points added one by one. Only
// +0 and -0 compare equal with different bits, and when the lanes end on
// both, they cannot tell which came first: the pass answers false.
bool WidePointPass(const PointPassInput& in, double* matrices, PointBounds* bounds) {
  const uint32_t groupEnd = in.pointCount & ~3u;
  WideLanes lanes = EmptyLanes();
  const WidePoints points{in.x, in.y, in.z, in.pointBlends};
  const uint32_t firstBlend =
      WalkChunks(in, matrices, WideBlendMatrices, [&](uint32_t start, uint32_t stop, uint32_t chunkFirstBlend) {
        const uint32_t wideStop = stop < groupEnd ? stop : groupEnd;
        if (start < wideStop) WideChunk(points, start, wideStop, matrices, chunkFirstBlend, &lanes);
      });
  if (!MergeLanes(lanes, bounds)) return false;
  // The last points lie in the last chunk, whose blends are still made.
  AddPoints(in, matrices, firstBlend, groupEnd, in.pointCount, bounds);
  return true;
}

#endif  // OM_WIDE_POINT_PASS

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
    pointX_[p] = point.x;
    pointY_[p] = point.y;
    pointZ_[p] = point.z;
  }
  uint32_t needed = 0;
  for (uint32_t start = 0; start < pointCount; start += kChunkPoints) {
    const uint32_t stop = pointCount - start < kChunkPoints ? pointCount : start + kChunkPoints;
    uint32_t low = group.pointBlends[start], high = low + 1;
    for (uint32_t p = start; p < stop; ++p) {
      const uint32_t blend = group.pointBlends[p];
      if (blend < low) low = blend;
      if (blend >= high) high = blend + 1;
    }
    if (high > needed) needed = high;
    chunkLow_.push_back(low);
    chunkHigh_.push_back(high);
    chunkBlendEnds_.push_back(needed);
    if (high - low > windowBlends_) windowBlends_ = high - low;
  }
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
    DoublePair* widened = &bindingMatrices_[static_cast<size_t>(b) * kMatrixPairs];
    for (uint32_t e = 0; e < kMatrixPairs; ++e)
      widened[e] = DoublePair{static_cast<double>(entries[2 * e]), static_cast<double>(entries[2 * e + 1])};
  }
}

}  // namespace ORVA
