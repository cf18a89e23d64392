#include <cstring>

#include "point_pass.h"

#if OM_WIDE_POINT_PASS
#include <immintrin.h>
#endif

namespace ORVA {

#if OM_WIDE_POINT_PASS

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

}  // namespace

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

bool WidePointPassAvailable() {
#if OM_WIDE_POINT_PASS
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace ORVA
