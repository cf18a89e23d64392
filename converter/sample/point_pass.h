// The point passes of the frame sampler (frame_sampler.h): each deforms
// every point of the mesh group by its blend matrix and keeps the bounds. The
// points go in chunks of kChunkPoints; the blends a chunk uses are made just
// before it. Two passes give the same bits:
//   PortablePointPass  (point_pass_portable.cpp) one point at a time
//   WidePointPass      (point_pass_wide.cpp) four points at a time, with the
//                      processor's AVX2 units (x86-64 only)
// FrameScratch picks one of them once, as a PointPassFunction.
#pragma once
#include <cmath>
#include <cstdint>

#include "frame_sampler.h"

#if defined(__x86_64__)
#define OM_WIDE_POINT_PASS 1
#endif

namespace ORVA {

constexpr uint32_t kMatrixEntries = 12;
constexpr uint32_t kMatrixPairs = kMatrixEntries / 2;
// Points per chunk: a multiple of the four points the wide pass takes at a
// time, and few enough that the chunk's blend matrices stay in the cache.
constexpr uint32_t kChunkPoints = 256;
// The longest run of blends a chunk may use for the small window.
constexpr uint32_t kWindowBlends = 4 * kChunkPoints;

typedef FrameDoublePair DoublePair;

// What making blend matrices reads.
struct BlendInput {
  const uint32_t* blendEnds;
  const uint32_t* weightBindings;
  const float* weightValues;
  const DoublePair* bindingMatrices;  // 6 pairs per binding, row by row
};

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

// Blends [first, end) into `out`, 12 entries each (point_pass_portable.cpp).
void PortableBlendMatrices(const BlendInput& in, uint32_t first, uint32_t end, double* out);

// The one-point loop, which visits the points in their own order: the bounds
// keep the first of equal values (a later -0 does not replace +0).
bool PortablePointPass(const PointPassInput& in, double* matrices, PointBounds* bounds);

#if OM_WIDE_POINT_PASS
// Four points at a time (only where WidePointPassAvailable()).
bool WidePointPass(const PointPassInput& in, double* matrices, PointBounds* bounds);
#endif

}  // namespace ORVA
