// Memory for the import's large tables. Taking fresh memory page by page
// costs more than filling it, so a block of an eighth of a huge page (2 MiB)
// or more is laid on whole huge pages where the system allows it, as the
// host does for large input files: such a block holds at most eight times
// the memory asked for, and only the few tables that grow with the mesh or
// the frames are that large. Blocks are given back with std::free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "om_large_block.h"

// size bytes (uninitialised); throws std::bad_alloc when there is no memory.
inline void* AllocateLarge(size_t size) {
  void* block = OmAllocateLargeBlock(size, kOmHugePageSize / 8);
  if (!block) throw std::bad_alloc();
  return block;
}

// A byte buffer that is reused: it keeps its memory and grows when asked for more.
class LargeScratch {
 public:
  LargeScratch() = default;
  LargeScratch(const LargeScratch&) = delete;
  LargeScratch& operator=(const LargeScratch&) = delete;
  ~LargeScratch() { std::free(bytes_); }

  uint8_t* Bytes() { return bytes_; }
  size_t Capacity() const { return capacity_; }

  // Room for at least size bytes; the first `keep` bytes stay as they were.
  void Reserve(size_t size, size_t keep) {
    if (size <= capacity_) return;
    size_t grown = capacity_ + capacity_ / 2;
    if (grown < size) grown = size;
    uint8_t* bytes = static_cast<uint8_t*>(AllocateLarge(grown));
    if (keep) std::memcpy(bytes, bytes_, keep);
    std::free(bytes_);
    bytes_ = bytes;
    capacity_ = grown;
  }

 private:
  uint8_t* bytes_ = nullptr;
  size_t capacity_ = 0;
};

// The allocator of the model's large tables: vectors that grow to megabytes
// take their memory from AllocateLarge.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateLarge(count * sizeof(T)));
  }
  void deallocate(T* values, size_t) { std::free(values); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const LargeAllocator<U>&) const { return false; }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
