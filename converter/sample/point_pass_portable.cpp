#include <cstring>

#include "point_pass.h"

namespace ORVA {

namespace {

typedef float FloatPair __attribute__((vector_size(8)));

// Both entries rounded to float32 and widened back.
DoublePair RoundToFloat(DoublePair value) {
  return __builtin_convertvector(__builtin_convertvector(value, FloatPair), DoublePair);
}

}  // namespace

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

bool PortablePointPass(const PointPassInput& in, double* matrices, PointBounds* bounds) {
  WalkChunks(in, matrices, PortableBlendMatrices, [&](uint32_t start, uint32_t stop, uint32_t firstBlend) {
    AddPoints(in, matrices, firstBlend, start, stop, bounds);
  });
  return true;
}

}  // namespace ORVA
