// The token pool: rounding, block headers, and the pairs it raises.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "oxp_mem.h"

namespace {

// The allocator's user data. sizes records every size the pool asks for, and fail makes the next
// allocation return null.
struct Recorder {
  std::vector<size_t> sizes;
  bool fail = false;
};

// Reaches the Recorder through userData, so one allocator table can record and refuse for a single
// test.
void* RecordingAllocate(size_t size, uint32_t, void* userData, const char*, int32_t) {
  Recorder* recorder = static_cast<Recorder*>(userData);
  recorder->sizes.push_back(size);
  return recorder->fail ? nullptr : std::malloc(size);
}
void Release(void* block, void*) { std::free(block); }

// The (code, subcode) pair a pool request raises, or (-1, -1) when it returns.
std::pair<int, int> RaisedBy(MemoryPool* pool, size_t size) {
  // A fault leaves PoolAlloc by throwing PoolRaise. The pair is read through the raise's frame,
  // which is the one given to PoolInit.
  try {
    PoolAlloc(pool, size, 0, "test", 1);
  } catch (const PoolRaise& raise) {
    return {raise.frame->report->code, raise.frame->report->subcode};
  }
  return {-1, -1};
}

TEST(Pool, RoundsRequestsAndKeepsHeaders) {
  Recorder recorder;
  PoolAllocator allocator = {RecordingAllocate, nullptr, Release, &recorder};
  ErrorReport report = {};
  ErrorFrame frame = {&report};
  MemoryPool pool;
  PoolInit(&pool, &allocator, &frame);

  void* a = PoolAlloc(&pool, 1, 0, "first", 10);
  void* b = PoolAllocZeroed(&pool, 33, 0, "second", 20);
  void* c = PoolAlloc(&pool, 64, 0, "third", 30);
  // Requests are rounded up to a multiple of 32 and 72 bytes are added to each: 1 → 32 + 72, 33 →
  // 64 + 72, 64 → 64 + 72.
  EXPECT_EQ(recorder.sizes, (std::vector<size_t>{32 + 72, 64 + 72, 64 + 72}));

  PoolBlockHeader* first = pool.first;
  ASSERT_NE(first, nullptr);
  // The caller's pointer is 64 bytes past the block header, and the header's size field holds the
  // rounded size, 32 here.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(first) + 64, a);
  EXPECT_EQ(first->previous, nullptr);
  EXPECT_EQ(first->size, 32u);
  EXPECT_EQ(first->inUse, 1);
  EXPECT_STREQ(first->module, "first");
  EXPECT_EQ(first->line, 10);
  // Blocks are linked in request order through next and previous, with pool.last at the newest
  // block.
  PoolBlockHeader* second = first->next;
  EXPECT_EQ(reinterpret_cast<uint8_t*>(second) + 64, b);
  EXPECT_EQ(second->previous, first);
  EXPECT_EQ(second->size, 64u);
  EXPECT_EQ(second->pool, &pool);
  // PoolAllocZeroed clears every requested byte, here all 33.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(static_cast<uint8_t*>(b)[i], 0);
  EXPECT_EQ(pool.last, second->next);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(pool.last) + 64, c);
  EXPECT_EQ(pool.last->next, nullptr);
  PoolReleaseAll(&pool);
  EXPECT_EQ(pool.first, nullptr);
}

TEST(Pool, ErrorPairs) {
  Recorder recorder;
  PoolAllocator allocator = {RecordingAllocate, nullptr, Release, &recorder};
  ErrorReport report = {};
  ErrorFrame frame = {&report};
  MemoryPool pool;
  PoolInit(&pool, &allocator, &frame);

  // A zero-size request raises (0, 0) before the allocator is called and names oxp_mem as the
  // module in the report.
  EXPECT_EQ(RaisedBy(&pool, 0), std::make_pair(0, 0));
  EXPECT_TRUE(recorder.sizes.empty());  // a zero request never reaches the allocator
  EXPECT_STREQ(report.module, "oxp_mem");

  // A size whose rounding or overhead would wrap is an allocation failure.
  EXPECT_EQ(RaisedBy(&pool, SIZE_MAX), std::make_pair(1, 0));
  // SIZE_MAX - 40 rounds up to SIZE_MAX - 31; adding 72 would wrap, so the pool raises (1, 0)
  // without calling the allocator.
  EXPECT_EQ(RaisedBy(&pool, SIZE_MAX - 40), std::make_pair(1, 0));
  EXPECT_TRUE(recorder.sizes.empty());

  recorder.fail = true;
  // An allocator refusal raises (1, 0) and links no block into the pool.
  EXPECT_EQ(RaisedBy(&pool, 100), std::make_pair(1, 0));
  EXPECT_EQ(pool.first, nullptr);
  PoolReleaseAll(&pool);
}

}  // namespace
