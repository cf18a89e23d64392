#include "md5mesh_deform.h"

#include <cstring>
#include <utility>

namespace {

// A slot of the blend table: the low 32 bits of the weight list's hash (enough
// to place it and to skip most unequal lists) and the blend number plus one.
struct BlendSlot {
  uint32_t hash;
  uint32_t blendPlusOne;  // 0 marks an empty slot
};

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return h;
}

inline uint64_t BiasBits(double bias) {
  // -0.0 equals 0.0, so both hash alike.
  if (bias == 0.0) bias = 0.0;
  uint64_t bits;
  std::memcpy(&bits, &bias, sizeof bits);
  return bits;
}

// Hashes a vertex's weight list and marks the list's joints as bound (0 in
// jointBinding): the lists are read here anyway, and every weight inside some
// vertex's range is in that vertex's list.
uint64_t HashAndBindWeightList(const Md5Weight* weights, uint32_t count, int32_t* jointBinding) {
  uint64_t h = Mix(count + 0x51ED27ull);
  for (uint32_t k = 0; k < count; ++k) {
    jointBinding[weights[k].joint] = 0;
    h = Mix(h ^ weights[k].joint);
    h = Mix(h ^ BiasBits(weights[k].bias));
  }
  return h;
}

bool SameWeightList(const Md5Weight* a, const Md5Weight* b, uint32_t count) {
  if (a == b) return true;
  for (uint32_t k = 0; k < count; ++k) {
    if (a[k].joint != b[k].joint || !(a[k].bias == b[k].bias)) return false;
  }
  return true;
}

// Numbers the joints BuildBlends marked as bound, in joint order.
void NumberBindings(uint32_t jointCount, Md5Deform* deform) {
  uint32_t binding = 0;
  for (uint32_t j = 0; j < jointCount; ++j) {
    if (deform->jointBinding[j] == 0) deform->jointBinding[j] = static_cast<int32_t>(binding++);
  }
  deform->bindingCount = binding;
}

// The table of blends seen so far, kept at most half full. It grows with the
// number of blends, not of vertices: a model has far fewer blends than
// vertices, and a small table stays in the cache.
class BlendTable {
 public:
  BlendTable() { Reset(64); }

  // The slot of the hash's list, or the empty slot where it belongs; same
  // tells whether a stored blend's list is the one looked for.
  template <typename SameList>
  BlendSlot* Find(uint32_t hash, SameList same) {
    for (uint32_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      BlendSlot& entry = slots_[slot];
      if (entry.blendPlusOne == 0 || (entry.hash == hash && same(entry.blendPlusOne - 1))) return &entry;
    }
  }

  // Fills an empty slot returned by Find; may move every slot.
  void Insert(BlendSlot* empty, uint32_t hash, uint32_t blend) {
    empty->hash = hash;
    empty->blendPlusOne = blend + 1;
    if (++used_ * 2 > mask_ + 1) Grow();
  }

 private:
  void Reset(uint32_t capacity) {
    slots_.Allocate(capacity);
    std::memset(static_cast<void*>(slots_.Data()), 0, sizeof(BlendSlot) * capacity);
    mask_ = capacity - 1;
  }

  void Grow() {
    OXP::orlVector<BlendSlot> old = std::move(slots_);
    Reset((mask_ + 1) * 2);
    for (uint32_t i = 0; i < old.Count(); ++i) {
      if (old[i].blendPlusOne == 0) continue;
      uint32_t slot = old[i].hash & mask_;
      while (slots_[slot].blendPlusOne != 0) slot = (slot + 1) & mask_;
      slots_[slot] = old[i];
    }
  }

  OXP::orlVector<BlendSlot> slots_;
  uint32_t mask_ = 0;
  uint32_t used_ = 0;
};

void BuildBlends(const Md5MeshModel& model, Md5Deform* deform) {
  const uint32_t vertexCount = model.vertexCount;
  deform->vertexBlend.Allocate(vertexCount);
  deform->blendVertex.Allocate(vertexCount);
  deform->blendCount = 0;
  const uint32_t jointCount = model.joints.Count();
  deform->jointBinding.Allocate(jointCount);
  for (uint32_t j = 0; j < jointCount; ++j) deform->jointBinding[j] = -1;
  BlendTable table;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    const Md5Vertex& vertex = model.vertices[i];
    const Md5Weight* list = model.weights.Data() + vertex.firstWeight;
    const uint32_t hash =
        static_cast<uint32_t>(HashAndBindWeightList(list, vertex.weightCount, deform->jointBinding.Data()));
    BlendSlot* entry = table.Find(hash, [&](uint32_t blend) {
      const Md5Vertex& other = model.vertices[deform->blendVertex[blend]];
      return other.weightCount == vertex.weightCount &&
             SameWeightList(model.weights.Data() + other.firstWeight, list, vertex.weightCount);
    });
    uint32_t blend;
    if (entry->blendPlusOne != 0) {
      blend = entry->blendPlusOne - 1;
    } else {
      blend = deform->blendCount++;
      deform->blendVertex[blend] = i;
      table.Insert(entry, hash, blend);
    }
    deform->vertexBlend[i] = blend;
  }
}

}  // namespace

void BuildMd5Deform(const Md5MeshModel& model, Md5Deform* deform) {
  BuildBlends(model, deform);
  NumberBindings(model.joints.Count(), deform);
}
