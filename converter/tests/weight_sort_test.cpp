// The per-blend weight sort: descending weights, and equal weights in the
// order the fixed algorithm leaves them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "weight_sort.h"

namespace ORVA {
namespace {

std::vector<WeightRecord> Records(const std::vector<float>& weights) {
  std::vector<WeightRecord> records;
  for (uint32_t i = 0; i < weights.size(); ++i) records.push_back(WeightRecord{i, 7, weights[i]});
  return records;
}

std::vector<uint32_t> BindingOrder(const std::vector<WeightRecord>& records) {
  std::vector<uint32_t> order;
  for (const WeightRecord& r : records) order.push_back(r.binding);
  return order;
}

TEST(WeightSort, ShortBlendKeepsEqualWeightsInOrder) {
  std::vector<WeightRecord> records = Records({0.25f, 0.5f, 0.25f});
  SortBlendWeights(records.data(), 3);
  EXPECT_EQ(BindingOrder(records), (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(records[0].blend, 7u);
}

// Worked by hand through the quicksort: median of (0.1, 0.5, 0.5) picks the
// last record as pivot; the equal 0.5s gather at the ends and are swapped to
// the front; the rest (five records) is finished by insertion sort.
TEST(WeightSort, EightWeightsWithTies) {
  std::vector<WeightRecord> records = Records({0.1f, 0.5f, 0.1f, 0.3f, 0.5f, 0.1f, 0.3f, 0.5f});
  SortBlendWeights(records.data(), 8);
  EXPECT_EQ(BindingOrder(records), (std::vector<uint32_t>{7, 1, 4, 3, 6, 0, 5, 2}));
}

// The textbook form of the BSD quicksort over raw bytes: recursion on the
// left part, iteration on the right. The implementation recurses into the
// smaller part instead; the orders must agree record for record.
int ReferenceCompare(const void* a, const void* b) {
  const float wa = static_cast<const WeightRecord*>(a)->weight;
  const float wb = static_cast<const WeightRecord*>(b)->weight;
  return wa > wb ? -1 : (wa < wb ? 1 : 0);
}

void ReferenceSwap(char* a, char* b, size_t es) {
  for (size_t i = 0; i < es; ++i) std::swap(a[i], b[i]);
}

void ReferenceVecswap(char* a, char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) std::swap(a[i], b[i]);
}

char* ReferenceMed3(char* a, char* b, char* c) {
  return ReferenceCompare(a, b) < 0
             ? (ReferenceCompare(b, c) < 0 ? b : (ReferenceCompare(a, c) < 0 ? c : a))
             : (ReferenceCompare(b, c) > 0 ? b : (ReferenceCompare(a, c) < 0 ? a : c));
}

void ReferenceQsort(void* aa, size_t n, size_t es) {
  char* a = static_cast<char*>(aa);
loop:
  int swap_cnt = 0;
  if (n < 7) {
    for (char* pm = a + es; pm < a + n * es; pm += es)
      for (char* pl = pm; pl > a && ReferenceCompare(pl - es, pl) > 0; pl -= es) ReferenceSwap(pl, pl - es, es);
    return;
  }
  char* pm = a + (n / 2) * es;
  if (n > 7) {
    char* pl = a;
    char* pn = a + (n - 1) * es;
    if (n > 40) {
      size_t d = (n / 8) * es;
      pl = ReferenceMed3(pl, pl + d, pl + 2 * d);
      pm = ReferenceMed3(pm - d, pm, pm + d);
      pn = ReferenceMed3(pn - 2 * d, pn - d, pn);
    }
    pm = ReferenceMed3(pl, pm, pn);
  }
  ReferenceSwap(a, pm, es);
  char *pa, *pb, *pc, *pd;
  pa = pb = a + es;
  pc = pd = a + (n - 1) * es;
  for (;;) {
    int r;
    while (pb <= pc && (r = ReferenceCompare(pb, a)) <= 0) {
      if (r == 0) {
        swap_cnt = 1;
        ReferenceSwap(pa, pb, es);
        pa += es;
      }
      pb += es;
    }
    while (pb <= pc && (r = ReferenceCompare(pc, a)) >= 0) {
      if (r == 0) {
        swap_cnt = 1;
        ReferenceSwap(pc, pd, es);
        pd -= es;
      }
      pc -= es;
    }
    if (pb > pc) break;
    ReferenceSwap(pb, pc, es);
    swap_cnt = 1;
    pb += es;
    pc -= es;
  }
  if (swap_cnt == 0) {
    for (char* p = a + es; p < a + n * es; p += es)
      for (char* pl = p; pl > a && ReferenceCompare(pl - es, pl) > 0; pl -= es) ReferenceSwap(pl, pl - es, es);
    return;
  }
  char* pn = a + n * es;
  size_t r = std::min<size_t>(pa - a, pb - pa);
  ReferenceVecswap(a, pb - r, r);
  r = std::min<size_t>(pd - pc, pn - pd - es);
  ReferenceVecswap(pb, pn - r, r);
  if ((r = pb - pa) > es) ReferenceQsort(a, r / es, es);
  if ((r = pd - pc) > es) {
    a = pn - r;
    n = r / es;
    goto loop;
  }
}

TEST(WeightSort, SameOrderAsTheTextbookFormOnManyTies) {
  std::mt19937 random(12345);
  for (int round = 0; round < 400; ++round) {
    const size_t n = 1 + random() % 300;
    const int distinct = 1 + random() % 6;
    std::vector<float> weights;
    for (size_t i = 0; i < n; ++i) weights.push_back(0.125f * (random() % distinct));
    if (round % 4 == 0) std::sort(weights.begin(), weights.end());  // presorted runs
    std::vector<WeightRecord> mine = Records(weights);
    std::vector<WeightRecord> reference = mine;
    SortBlendWeights(mine.data(), static_cast<uint32_t>(n));
    ReferenceQsort(reference.data(), n, sizeof(WeightRecord));
    ASSERT_EQ(BindingOrder(mine), BindingOrder(reference)) << "round " << round << " n " << n;
    for (size_t i = 1; i < n; ++i) ASSERT_GE(mine[i - 1].weight, mine[i].weight);
  }
}

// Long already-partitioned runs and NaN weights finish quickly and keep every record.
TEST(WeightSort, LargeAndUnorderedInputsStayBounded) {
  std::vector<float> weights(200000);
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<float>(i % 1000);
  weights[17] = std::nanf("");
  std::vector<WeightRecord> records = Records(weights);
  SortBlendWeights(records.data(), static_cast<uint32_t>(records.size()));
  std::vector<bool> seen(records.size(), false);
  for (const WeightRecord& r : records) seen[r.binding] = true;
  for (bool s : seen) ASSERT_TRUE(s);
}

}  // namespace
}  // namespace ORVA
