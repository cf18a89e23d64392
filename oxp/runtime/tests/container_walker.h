// Visits everything reachable in an opened container: every string, every
// top-level record and, recursively up to a depth bound, every child record,
// every table of contents entry through ForEachResource, FindResource and the
// owner filter, and every string reference of the entries. Used by the fuzz
// target and by the truncation tests; only orlException may escape it. The
// failures it catches on the way are counted when they lack a reason or a
// position.
#pragma once
#include <cstdint>

#include "orl_media_container.h"

struct WalkTotals {
  uint32_t strings = 0;
  uint32_t records = 0;   // top-level and child records parsed
  uint32_t visits = 0;    // Visit calls from ForEachResource and ForEachChild
  uint32_t found = 0;     // FindResource and FindChild hits
  uint32_t checksum = 0;  // sum of every byte read, so nothing is optimised away
  uint32_t unplacedRefusals = 0;  // failures without a reason or a position inside the block
};

// True when a failure says why and where: a reason in words and a byte
// offset inside the block of `size` bytes (the end included).
bool IsPlaced(const OXP::orlException& failure, uint32_t size);

// Child records deeper than this are not walked (a crafted file can nest
// records as deep as its size allows).
inline constexpr uint32_t kWalkDepthLimit = 64;

void WalkContainer(OXP::orlMediaContainer& container, WalkTotals* totals);
