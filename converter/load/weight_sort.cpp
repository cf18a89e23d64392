#include "weight_sort.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ORVA {

namespace {

// Negative when a goes before b: larger weights first; NaN compares equal.
int Compare(const WeightRecord& a, const WeightRecord& b) {
  if (a.weight > b.weight) return -1;
  if (a.weight < b.weight) return 1;
  return 0;
}

void SwapRecords(WeightRecord* a, WeightRecord* b) { std::swap(*a, *b); }

// Swaps the n records at a with the n records at b, pairwise from the start.
void SwapRuns(WeightRecord* a, WeightRecord* b, size_t n) {
  for (size_t i = 0; i < n; ++i) SwapRecords(a + i, b + i);
}

WeightRecord* MedianOfThree(WeightRecord* a, WeightRecord* b, WeightRecord* c) {
  return Compare(*a, *b) < 0 ? (Compare(*b, *c) < 0 ? b : (Compare(*a, *c) < 0 ? c : a))
                             : (Compare(*b, *c) > 0 ? b : (Compare(*a, *c) < 0 ? a : c));
}

// Moves each record backwards while its predecessor compares greater, so
// equal weights keep their order.
void InsertionSort(WeightRecord* a, size_t n) {
  for (size_t m = 1; m < n; ++m)
    for (size_t l = m; l > 0 && Compare(a[l - 1], a[l]) > 0; --l) SwapRecords(a + l, a + l - 1);
}

// A stable merge sort. For any weights without NaN its result equals that of
// InsertionSort (both are stable sorts under the same ordering), but it takes
// O(n log n) time; every index stays in range whatever the comparison says.
void StableSort(WeightRecord* a, size_t n) {
  std::vector<WeightRecord> scratch(a, a + n);
  WeightRecord* from = a;
  WeightRecord* to = scratch.data();
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t left = 0; left < n; left += 2 * width) {
      size_t middle = left + width < n ? left + width : n;
      size_t right = middle + width < n ? middle + width : n;
      size_t i = left, j = middle, out = left;
      while (i < middle && j < right) to[out++] = Compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
      while (i < middle) to[out++] = from[i++];
      while (j < right) to[out++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != a)
    for (size_t i = 0; i < n; ++i) a[i] = from[i];
}

bool IsOrdered(const WeightRecord* a, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (Compare(a[i - 1], a[i]) > 0) return false;
  return true;
}

// The insertion sort that ends a pass without swaps. Long runs go through the
// stable merge sort, which gives the same order without the quadratic cost.
void FinishWithInsertionSort(WeightRecord* a, size_t n) {
  if (n <= 32 || IsOrdered(a, n)) {
    InsertionSort(a, n);
    return;
  }
  StableSort(a, n);
}

// Work budget of partition passes, in records visited. The pivot rule gives
// n log n on ordinary data; only inputs crafted against it run out, and the
// rest of such a range is then merge sorted.
size_t PartitionBudget(size_t n) {
  size_t log2 = 0;
  for (size_t v = n; v > 1; v /= 2) ++log2;
  return n * (4 * log2 + 16);
}

void QuickSort(WeightRecord* a, size_t n, size_t* budget) {
  for (;;) {
    if (n < 7) {
      InsertionSort(a, n);
      return;
    }
    if (*budget < n) {
      StableSort(a, n);
      return;
    }
    *budget -= n;
    WeightRecord* pm = a + n / 2;
    if (n > 7) {
      WeightRecord* pl = a;
      WeightRecord* pn = a + (n - 1);
      if (n > 40) {
        size_t d = n / 8;
        pl = MedianOfThree(pl, pl + d, pl + 2 * d);
        pm = MedianOfThree(pm - d, pm, pm + d);
        pn = MedianOfThree(pn - 2 * d, pn - d, pn);
      }
      pm = MedianOfThree(pl, pm, pn);
    }
    SwapRecords(a, pm);

    // Records equal to the pivot gather at both ends ([1, pa) and (pd, n-1]).
    bool swapped = false;
    WeightRecord* pa = a + 1;
    WeightRecord* pb = a + 1;
    WeightRecord* pc = a + (n - 1);
    WeightRecord* pd = a + (n - 1);
    for (;;) {
      int result;
      while (pb <= pc && (result = Compare(*pb, *a)) <= 0) {
        if (result == 0) {
          swapped = true;
          SwapRecords(pa, pb);
          ++pa;
        }
        ++pb;
      }
      while (pb <= pc && (result = Compare(*pc, *a)) >= 0) {
        if (result == 0) {
          swapped = true;
          SwapRecords(pc, pd);
          --pd;
        }
        --pc;
      }
      if (pb > pc) break;
      SwapRecords(pb, pc);
      swapped = true;
      ++pb;
      --pc;
    }
    if (!swapped) {
      FinishWithInsertionSort(a, n);
      return;
    }

    // Bring the equal runs to the middle.
    WeightRecord* pn = a + n;
    size_t run = std::min<size_t>(pa - a, pb - pa);
    SwapRuns(a, pb - run, run);
    run = std::min<size_t>(pd - pc, pn - pd - 1);
    SwapRuns(pb, pn - run, run);

    // The smaller side recurses and the larger one loops, so the stack stays
    // logarithmic; the two sides are disjoint, so the order of work does not
    // change the result.
    size_t before = pb - pa;
    size_t after = pd - pc;
    if (before <= after) {
      if (before > 1) QuickSort(a, before, budget);
      if (after <= 1) return;
      a = pn - after;
      n = after;
    } else {
      if (after > 1) QuickSort(pn - after, after, budget);
      if (before <= 1) return;
      n = before;
    }
  }
}

}  // namespace

void SortBlendWeights(WeightRecord* records, uint32_t count) {
  size_t budget = PartitionBudget(count);
  QuickSort(records, count, &budget);
}

}  // namespace ORVA
