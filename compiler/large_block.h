// Fresh memory for the compiler's large buffers: input files read whole, the
// data of objects that grow to megabytes and the container's output buffer.
// From kLargeBlockThreshold on a block is laid on whole huge pages where the
// system allows it (om_large_block.h); it is released with std::free.
#pragma once
#include <cstddef>

#include "om_large_block.h"

inline constexpr size_t kLargeBlockThreshold = kOmHugePageSize / 4;

// size bytes, uninitialised, or null when there is no memory.
inline void* AllocateLargeBlock(size_t size) { return OmAllocateLargeBlock(size, kLargeBlockThreshold); }
