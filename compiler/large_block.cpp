/*
 * Small requests go to malloc; larger ones are rounded up to whole huge pages, aligned to one, and
 * advised to use huge pages.
 */
#include "large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void* AllocateLargeBlock(size_t size) {
  if (size < kLargeBlockThreshold) return std::malloc(size ? size : 1);
  if (size > SIZE_MAX - kHugePageSize) return nullptr;
  const size_t rounded = (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
  void* bytes = std::aligned_alloc(kHugePageSize, rounded);
  if (bytes) madvise(bytes, rounded, MADV_HUGEPAGE);
  return bytes;
}
