// A hash table of ids (point or blend numbers) for the geometry's sharing:
// open addressing over a 64-bit hash, kept at most half full; the caller
// says whether a stored id's key equals the one looked for, so keys live
// where the ids point (the model's own tables) and are not stored twice.
#pragma once
#include <cstdint>
#include <vector>

class IdTable {
 public:
  IdTable() : slots_(64), mask_(63) {}

  // The id stored for the hash whose key `same(id)` confirms, or -1.
  template <typename Same>
  int64_t Find(uint64_t hash, Same same) const {
    for (uint64_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const Slot& entry = slots_[slot];
      if (entry.idPlusOne == 0) return -1;
      if (entry.hash == hash && same(entry.idPlusOne - 1)) return entry.idPlusOne - 1;
    }
  }

  // Makes room for count ids in all without growing on the way.
  void Reserve(uint64_t count) {
    if (count * 2 <= slots_.size()) return;
    uint64_t size = slots_.size();
    while (size < count * 2) size *= 2;
    Rehash(size);
  }

  // Adds an id not yet stored under its key's hash.
  void Insert(uint64_t hash, uint32_t id) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Place(Slot{hash, id + 1});
    ++used_;
  }

  // A well-mixed 64-bit hash of a value added to a running hash.
  static uint64_t Mix(uint64_t h, uint64_t value) {
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t idPlusOne = 0;  // 0: empty
  };

  void Place(const Slot& entry) {
    uint64_t slot = entry.hash & mask_;
    while (slots_[slot].idPlusOne != 0) slot = (slot + 1) & mask_;
    slots_[slot] = entry;
  }

  void Grow() { Rehash(slots_.size() * 2); }

  void Rehash(uint64_t size) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot());
    mask_ = slots_.size() - 1;
    for (const Slot& entry : old) {
      if (entry.idPlusOne != 0) Place(entry);
    }
  }

  std::vector<Slot> slots_;
  uint64_t mask_;
  uint64_t used_ = 0;
};
