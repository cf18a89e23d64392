// Fresh memory for large buffers, for the host and plug-ins alike. Taking
// fresh memory a page at a time costs far more than filling it, so a block
// from a given size on is laid on whole huge pages where the system allows
// it. Blocks are released with std::free.
#pragma once
#include <cstddef>

inline constexpr size_t kOmHugePageSize = size_t{2} << 20;

// size bytes, uninitialised, or null when there is no memory. A block of
// hugePagesFrom bytes or more comes from huge-page-aligned memory rounded up
// to whole huge pages (so it may hold up to kOmHugePageSize / hugePagesFrom
// times what it was asked for); a smaller one from malloc.
void* OmAllocateLargeBlock(size_t size, size_t hugePagesFrom);
