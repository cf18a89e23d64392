// Ordering of the weights of one blend by descending weight.
//
// The order that equal weights end in is part of the output (it decides the
// influence order of every DPM vertex), so the sort is a fixed algorithm:
// insertion sort below 7 records, and from 7 records on the Bentley-McIlroy
// quicksort as the BSD C libraries implement it (middle pivot; median of
// three from 8 records; pseudo-median of nine above 40; three-way partition
// that gathers equal keys at both ends; a pass that swapped nothing is
// finished by insertion sort).
#pragma once
#include <cstdint>

namespace ORVA {

// One weight of the mesh group's weight table.
struct WeightRecord {
  uint32_t binding;  // index into the mesh group's bindings
  uint32_t blend;    // index of the blend the weight belongs to
  float weight;
};

// Sorts records[0 .. count) so that larger weights come first. Safe for any
// weight values, NaN included; the stack depth stays logarithmic and the
// running time stays O(n log n) even for inputs crafted against the pivot rule.
void SortBlendWeights(WeightRecord* records, uint32_t count);

}  // namespace ORVA
