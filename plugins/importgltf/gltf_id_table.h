// A hash table of ids (point or blend numbers) for the geometry's sharing:
// open addressing over a 64-bit hash, kept at most half full; the caller
// says whether a stored id's key equals the one looked for, so keys live
// where the ids point (the model's own tables) and are not stored twice.
// A slot keeps 32 bits of the hash beside the id, 8 bytes in all. A table
// sized for a large mesh is filled at random, so nearly every page of it is
// touched: it comes from AllocateLarge, on huge pages when it is large.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gltf_large_memory.h"

class IdTable {
 public:
  IdTable() { Rehash(64); }

  // The id stored for the hash whose key `same(id)` confirms, or -1.
  template <typename Same>
  int64_t Find(uint64_t hash, Same same) const {
    const uint32_t bits = static_cast<uint32_t>(hash);
    for (uint64_t slot = bits & mask_;; slot = (slot + 1) & mask_) {
      const Slot& entry = slots_[slot];
      if (entry.idPlusOne == 0) return -1;
      if (entry.hash == bits && same(entry.idPlusOne - 1)) return entry.idPlusOne - 1;
    }
  }

  // Starts fetching the slot where a lookup of the hash begins.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[static_cast<uint32_t>(hash) & mask_]); }

  // Makes room for count ids in all without growing on the way.
  void Reserve(uint64_t count) {
    if (count * 2 <= size_) return;
    uint64_t size = size_;
    while (size < count * 2) size *= 2;
    Rehash(size);
  }

  // Adds an id not yet stored under its key's hash.
  void Insert(uint64_t hash, uint32_t id) {
    if ((used_ + 1) * 2 > size_) Rehash(size_ * 2);
    Place(Slot{static_cast<uint32_t>(hash), id + 1});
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
    uint32_t hash;       // the low 32 bits of the key's hash
    uint32_t idPlusOne;  // 0: empty
  };
  struct FreeSlots {
    void operator()(Slot* slots) const { std::free(slots); }
  };

  void Place(const Slot& entry) {
    uint64_t slot = entry.hash & mask_;
    while (slots_[slot].idPlusOne != 0) slot = (slot + 1) & mask_;
    slots_[slot] = entry;
  }

  void Rehash(uint64_t size) {
    if (size > SIZE_MAX / sizeof(Slot)) throw std::bad_alloc();
    std::unique_ptr<Slot[], FreeSlots> old(std::move(slots_));
    const uint64_t oldSize = size_;
    const size_t bytes = static_cast<size_t>(size) * sizeof(Slot);
    slots_.reset(static_cast<Slot*>(AllocateLarge(bytes)));
    std::memset(slots_.get(), 0, bytes);
    size_ = size;
    mask_ = size - 1;
    for (uint64_t i = 0; i < oldSize; ++i) {
      if (old[i].idPlusOne != 0) Place(old[i]);
    }
  }

  std::unique_ptr<Slot[], FreeSlots> slots_;
  uint64_t size_ = 0;
  uint64_t mask_ = 0;
  uint64_t used_ = 0;
};
