// Fresh memory for the compiler's large buffers: input files read whole and
// the data of objects that grow to megabytes. Taking fresh memory page by
// page costs far more than filling it, so from kLargeBlockThreshold on a
// block is laid on whole huge pages where the system allows it. Blocks are
// released with std::free.
#pragma once
#include <cstddef>

inline constexpr size_t kHugePageSize = size_t{2} << 20;
inline constexpr size_t kLargeBlockThreshold = kHugePageSize / 4;

// size bytes, uninitialised, or null when there is no memory. Below the
// threshold the block comes from malloc; from it on, from huge-page-aligned
// memory rounded up to whole huge pages.
void* AllocateLargeBlock(size_t size);
