// Token pool of the script compiler: every request is rounded up to 32 bytes
// and carries a 64-byte header naming the requesting module and line. Blocks
// are kept on a doubly linked list and never freed during a run. Limits are
// reported through RaiseError, which leaves the current call chain and resumes
// at the script run that set up the error frame.
#pragma once
#include <cstddef>
#include <cstdint>

typedef void* (*PoolAllocateFunction)(size_t size, uint32_t flags, void* userData, const char* module, int32_t line);
typedef void* (*PoolReallocateFunction)(void* block, size_t size, void* userData);
typedef void (*PoolReleaseFunction)(void* block, void* userData);

// An allocator given to PoolInit; without one the pool uses the process heap.
struct PoolAllocator {
  PoolAllocateFunction allocate;
  PoolReallocateFunction reallocate;
  PoolReleaseFunction release;
  void* userData;
};

// What RaiseError records; code and subcode are the two numbers printed.
struct ErrorReport {
  int32_t code;
  int32_t subcode;
  const char* module;
  int32_t line;
};

// Where RaiseError goes: the report it fills. The resume point is the handler
// of the script run (RaiseError throws PoolRaise, which the run catches).
struct ErrorFrame {
  ErrorReport* report;
};

// Thrown by RaiseError; carries the frame whose report was filled.
struct PoolRaise {
  ErrorFrame* frame;
};

struct PoolBlockHeader;

struct MemoryPool {
  PoolBlockHeader* first;  // oldest block
  PoolBlockHeader* last;   // newest block
  PoolAllocateFunction allocate;
  PoolReallocateFunction reallocate;
  PoolReleaseFunction release;
  void* userData;
  ErrorFrame* errorFrame;
};

// The first 64 bytes of every block; the caller's bytes follow it.
struct PoolBlockHeader {
  PoolBlockHeader* previous;
  PoolBlockHeader* next;
  MemoryPool* pool;
  uint64_t size;  // rounded size handed out
  int32_t inUse;  // 1 while handed out
  int32_t line;   // source line of the request
  const char* module;
  uint8_t unused[16];
};
static_assert(sizeof(PoolBlockHeader) == 64, "pool block header must be 64 bytes");

// Sets up an empty pool with the allocator (null: the process heap) and the frame.
void PoolInit(MemoryPool* pool, const PoolAllocator* allocator, ErrorFrame* frame);

// Hands out size bytes (rounded up to 32). Size 0 raises (0, 0); an allocator
// failure or a size that cannot be represented raises (1, 0).
void* PoolAlloc(MemoryPool* pool, size_t size, uint32_t flags, const char* module, int32_t line);

// Same as PoolAlloc, with the requested bytes set to zero.
void* PoolAllocZeroed(MemoryPool* pool, size_t size, uint32_t flags, const char* module, int32_t line);

// Gives every block back through the allocator's release function (the heap's
// free by default) and empties the pool. The compiler itself never does this;
// tests and fuzz harnesses do, so repeated runs do not pile up memory.
void PoolReleaseAll(MemoryPool* pool);

// Fills the frame's report and leaves through the frame; never returns.
[[noreturn]] void RaiseError(ErrorFrame* frame, int32_t code, int32_t subcode, const char* module, int32_t line);
