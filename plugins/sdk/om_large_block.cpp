/*
 * Blocks below hugePagesFrom come from malloc. Larger ones are rounded up to whole 2 MiB pages,
 * aligned, and advised for huge pages.
 */
#include "om_large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void* OmAllocateLargeBlock(size_t size, size_t hugePagesFrom) {
  // A zero size asks malloc for one byte.
  if (size < hugePagesFrom) return std::malloc(size ? size : 1);
  if (size > SIZE_MAX - kOmHugePageSize) return nullptr;
  // For example, a 3 MiB request rounds up to 4 MiB.
  const size_t rounded = (size + kOmHugePageSize - 1) / kOmHugePageSize * kOmHugePageSize;
  void* bytes = std::aligned_alloc(kOmHugePageSize, rounded);
  if (bytes) madvise(bytes, rounded, MADV_HUGEPAGE);
  return bytes;
}
