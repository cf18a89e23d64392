#include "psk_blends.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "om_fatal.h"

namespace {

const int kTableAllocationFailed = 275;

void* AllocateZeroed(uint64_t count, size_t elementSize) {
  if (count == 0) count = 1;  // keep a valid pointer for empty tables
  if (count > SIZE_MAX / elementSize) OmFail(OmError(OmText("PSK parse failed: %i", kTableAllocationFailed)));
  void* table = std::calloc(static_cast<size_t>(count), elementSize);
  if (!table) OmFail(OmError(OmText("PSK parse failed: %i", kTableAllocationFailed)));
  return table;
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// Hash of a point's (bone, weight) list. Weights passed the reader's check
// (0 < w <= 1), so float equality is bit equality and the bits can be hashed.
uint64_t HashWeightList(const PskWeight* weights, const PskPointWeights& point) {
  uint64_t h = Mix(point.count + 0x9e3779b97f4a7c15ull);
  for (uint32_t k = 0; k < point.count; ++k) {
    const PskWeight& w = weights[point.first + k];
    h = Mix(h ^ ((static_cast<uint64_t>(w.boneIndex) << 32) | FloatBits(w.weight)));
  }
  return h;
}

bool SameWeightList(const PskWeight* weights, const PskPointWeights& a, const PskPointWeights& b) {
  if (a.count != b.count) return false;
  for (uint32_t k = 0; k < a.count; ++k) {
    const PskWeight& wa = weights[a.first + k];
    const PskWeight& wb = weights[b.first + k];
    if (wa.boneIndex != wb.boneIndex || !(wa.weight == wb.weight)) return false;
  }
  return true;
}

bool BoneBefore(const PskWeight& a, const PskWeight& b) { return a.boneIndex < b.boneIndex; }

// Stable sort by bone of one point's weights: insertion for the usual few,
// a merge sort for long runs so no file can make it quadratic.
void SortRunByBone(PskWeight* first, PskWeight* last) {
  if (last - first > 16) {
    std::stable_sort(first, last, BoneBefore);
    return;
  }
  for (PskWeight* i = first + 1; i < last; ++i) {
    PskWeight moving = *i;
    PskWeight* j = i;
    for (; j > first && BoneBefore(moving, *(j - 1)); --j) *j = *(j - 1);
    *j = moving;
  }
}

// Orders the weights by point, then by bone, keeping the file order of equal
// pairs (so two weights of one point and bone stay as they were). Points are
// checked to lie below the point count, so a counting sort by point is
// linear; the short run of each point is then sorted by bone.
void SortWeights(PskData* psk) {
  const uint32_t count = psk->weightCount;
  PskWeight* sorted = static_cast<PskWeight*>(AllocateZeroed(count, sizeof(PskWeight)));
  // pointWeights[p].first counts the weights of p, then becomes its start offset.
  for (uint32_t k = 0; k < count; ++k) ++psk->pointWeights[psk->weights[k].pointIndex].first;
  uint32_t start = 0;
  for (uint32_t p = 0; p < psk->pointCount; ++p) {
    uint32_t weights = psk->pointWeights[p].first;
    psk->pointWeights[p].first = start;
    start += weights;
  }
  for (uint32_t k = 0; k < count; ++k) sorted[psk->pointWeights[psk->weights[k].pointIndex].first++] = psk->weights[k];
  std::free(psk->weights);
  psk->weights = sorted;
  for (uint32_t p = 0; p < psk->pointCount; ++p) psk->pointWeights[p].first = 0;

  for (uint32_t k = 0; k < count;) {
    uint32_t end = k + 1;
    while (end < count && sorted[end].pointIndex == sorted[k].pointIndex) ++end;
    SortRunByBone(sorted + k, sorted + end);
    k = end;
  }
}

// Runs of the sorted weight array, one per point that has weights.
void FindWeightRuns(PskData* psk) {
  for (uint32_t k = 0; k < psk->weightCount;) {
    uint32_t point = psk->weights[k].pointIndex;
    uint32_t end = k + 1;
    while (end < psk->weightCount && psk->weights[end].pointIndex == point) ++end;
    psk->pointWeights[point].first = k;
    psk->pointWeights[point].count = end - k;
    k = end;
  }
}

// Each point's canonical is the lowest point with an equal weight list: the
// first point of each distinct list enters an open-addressing table of point
// indices, later points find it there. Expected linear in the weight count.
void FindCanonicalPoints(PskData* psk) {
  uint64_t tableSize = 2;
  while (tableSize < 2ull * psk->pointCount) tableSize <<= 1;
  uint32_t* table = static_cast<uint32_t*>(AllocateZeroed(tableSize, sizeof(uint32_t)));  // point + 1, 0 empty
  const uint64_t mask = tableSize - 1;
  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    PskPointWeights& point = psk->pointWeights[i];
    point.canonical = i;
    for (uint64_t slot = HashWeightList(psk->weights, point) & mask;; slot = (slot + 1) & mask) {
      if (table[slot] == 0) {
        table[slot] = i + 1;
        break;
      }
      uint32_t earlier = table[slot] - 1;
      if (SameWeightList(psk->weights, psk->pointWeights[earlier], point)) {
        point.canonical = earlier;
        break;
      }
    }
  }
  std::free(table);
}

}  // namespace

uint32_t BindUnweightedPoints(PskData* psk) {
  if (psk->boneCount == 0 || psk->pointCount == 0) return 0;
  uint8_t* weighted = static_cast<uint8_t*>(AllocateZeroed(psk->pointCount, 1));
  for (uint32_t k = 0; k < psk->weightCount; ++k) weighted[psk->weights[k].pointIndex] = 1;
  uint32_t unweighted = 0;
  for (uint32_t p = 0; p < psk->pointCount; ++p) unweighted += weighted[p] ? 0 : 1;
  if (unweighted != 0) {
    const uint64_t total = uint64_t{psk->weightCount} + unweighted;
    PskWeight* weights = static_cast<PskWeight*>(AllocateZeroed(total, sizeof(PskWeight)));
    if (psk->weightCount != 0) std::memcpy(weights, psk->weights, size_t{psk->weightCount} * sizeof(PskWeight));
    uint32_t next = psk->weightCount;
    for (uint32_t p = 0; p < psk->pointCount; ++p) {
      if (!weighted[p]) weights[next++] = PskWeight{1.0f, p, 0};
    }
    std::free(psk->weights);
    psk->weights = weights;
    psk->weightCount = next;
  }
  std::free(weighted);
  return unweighted;
}

uint32_t BuildWeightBlends(PskData* psk, uint32_t* bindingCount) {
  psk->pointWeights = static_cast<PskPointWeights*>(AllocateZeroed(psk->pointCount, sizeof(PskPointWeights)));
  SortWeights(psk);
  FindWeightRuns(psk);
  FindCanonicalPoints(psk);

  uint32_t blendCount = 0;
  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    PskPointWeights& point = psk->pointWeights[i];
    point.blend = point.canonical == i ? blendCount++ : psk->pointWeights[point.canonical].blend;
  }

  psk->boneUse = static_cast<PskBoneUse*>(AllocateZeroed(psk->boneCount, sizeof(PskBoneUse)));
  for (uint32_t k = 0; k < psk->weightCount; ++k) psk->boneUse[psk->weights[k].boneIndex].used = 1;
  uint32_t bindings = 0;
  for (uint32_t b = 0; b < psk->boneCount; ++b) {
    if (psk->boneUse[b].used) psk->boneUse[b].binding = bindings++;
  }
  *bindingCount = bindings;
  return blendCount;
}

uint32_t SelectMeshSection(PskData* psk, uint32_t material, const uint32_t* sectionFaces, uint32_t triangleCount,
                           uint32_t* vertexWedges) {
  // Marks carry the material number + 1, so marks of earlier sections read as unused
  // without clearing the whole table for every material.
  const uint32_t mark = material + 1;
  uint32_t vertexCount = 0;
  for (uint32_t t = 0; t < triangleCount; ++t) {
    const PskFace& face = psk->faces[sectionFaces[t]];
    for (uint32_t wedge : face.wedgeIndex) {
      if (psk->wedgeUse[wedge].used != mark) {
        psk->wedgeUse[wedge].used = mark;
        vertexWedges[vertexCount++] = wedge;
      }
    }
  }
  std::sort(vertexWedges, vertexWedges + vertexCount);
  for (uint32_t v = 0; v < vertexCount; ++v) psk->wedgeUse[vertexWedges[v]].vertex = v;
  return vertexCount;
}
