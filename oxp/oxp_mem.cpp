/*
 * Implements the token pool. PoolInit picks the allocator and the error frame. PoolAlloc asks the
 * allocator for the rounded size plus overhead, writes a header at the block's start, links the
 * block at the tail of the list, and returns the bytes behind the header. PoolReleaseAll walks the
 * list from first and hands every block to the release function. RaiseError fills the frame's
 * report and throws PoolRaise.
 */
#include "oxp_mem.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kModule[] = "oxp_mem";

// Bytes asked of the allocator beyond the rounded request: the header and a
// small guard behind the caller's bytes.
constexpr uint64_t kBlockOverhead = 72;
constexpr uint64_t kHeaderSize = sizeof(PoolBlockHeader);

// These heap fallbacks ignore flags, user data, module and line.
void* HeapAllocate(size_t size, uint32_t, void*, const char*, int32_t) { return std::malloc(size); }
void* HeapReallocate(void* block, size_t size, void*) { return std::realloc(block, size); }
void HeapRelease(void* block, void*) { std::free(block); }

}  // namespace

void PoolInit(MemoryPool* pool, const PoolAllocator* allocator, ErrorFrame* frame) {
  pool->first = nullptr;
  pool->last = nullptr;
  if (allocator) {
    pool->allocate = allocator->allocate;
    pool->reallocate = allocator->reallocate;
    pool->release = allocator->release;
    pool->userData = allocator->userData;
  } else {
    pool->allocate = HeapAllocate;
    pool->reallocate = HeapReallocate;
    pool->release = HeapRelease;
    pool->userData = nullptr;
  }
  pool->errorFrame = frame;
}

void* PoolAlloc(MemoryPool* pool, size_t size, uint32_t flags, const char* module, int32_t line) {
  if (size == 0) RaiseError(pool->errorFrame, 0, 0, kModule, __LINE__);
  // Rounding and the overhead are computed in 64 bits; a request so large that
  // the block size cannot be represented is an allocation failure.
  const uint64_t requested = size;
  // Keeping requested at or below this limit guarantees that rounding (+31) plus kBlockOverhead
  // (72) cannot exceed SIZE_MAX.
  const uint64_t limit = static_cast<uint64_t>(SIZE_MAX) - kBlockOverhead - 31;
  if (requested > limit) RaiseError(pool->errorFrame, 1, 0, kModule, __LINE__);
  // Rounds up to a multiple of 32: 1 becomes 32, 32 stays 32, and 33 becomes 64. A request of 33
  // bytes therefore asks the allocator for 64 + 72 = 136 bytes.
  const uint64_t rounded = (requested + 31) & ~static_cast<uint64_t>(31);
  void* memory = pool->allocate(static_cast<size_t>(rounded + kBlockOverhead), flags, pool->userData, module, line);
  if (!memory) RaiseError(pool->errorFrame, 1, 0, kModule, __LINE__);

  PoolBlockHeader* block = static_cast<PoolBlockHeader*>(memory);
  // The whole header is cleared, including its unused bytes, before its fields are set.
  std::memset(block, 0, sizeof(PoolBlockHeader));
  // Each new block is appended after the newest one, so first stays the oldest block.
  block->previous = pool->last;
  block->next = nullptr;
  if (pool->last)
    pool->last->next = block;
  else
    pool->first = block;
  pool->last = block;
  block->pool = pool;
  block->size = rounded;
  block->inUse = 1;
  block->module = module;
  block->line = line;
  // The caller's bytes begin kHeaderSize (64) bytes into the block.
  return static_cast<uint8_t*>(memory) + kHeaderSize;
}

void* PoolAllocZeroed(MemoryPool* pool, size_t size, uint32_t flags, const char* module, int32_t line) {
  void* memory = PoolAlloc(pool, size, flags, module, line);
  // Only the requested bytes are zeroed, not the padding added by rounding.
  std::memset(memory, 0, size);
  return memory;
}

void PoolReleaseAll(MemoryPool* pool) {
  PoolBlockHeader* block = pool->first;
  while (block) {
    // next is read before the block is released, because its header is gone once release has run.
    PoolBlockHeader* next = block->next;
    if (pool->release) pool->release(block, pool->userData);
    block = next;
  }
  pool->first = nullptr;
  pool->last = nullptr;
}

void RaiseError(ErrorFrame* frame, int32_t code, int32_t subcode, const char* module, int32_t line) {
  frame->report->code = code;
  frame->report->subcode = subcode;
  frame->report->module = module;
  frame->report->line = line;
  // The throw unwinds every caller up to the handler that catches PoolRaise.
  throw PoolRaise{frame};
}
