// The one bounds-checked cursor of the readers of untrusted bytes (ActorX
// chunk files, binary resource descriptions): a position and the count of
// bytes that remain behind it, which every step checks before it moves.
// Readers build their own typed reads on top (byte_order.h for the values).
#pragma once
#include <cstdint>

namespace om::bytes {

// Position and remaining byte count; the steps below advance both together.
struct Cursor {
  const uint8_t* start;
  const uint8_t* position;
  uint64_t remaining;
};

// A cursor at the first of `count` bytes.
inline Cursor StartCursor(const void* bytes, uint64_t count) {
  const uint8_t* start = static_cast<const uint8_t*>(bytes);
  return Cursor{start, start, count};
}

// Byte offset of the cursor from the start.
inline uint64_t Offset(const Cursor* cursor) { return static_cast<uint64_t>(cursor->position - cursor->start); }

// True when at least `count` bytes remain.
inline bool Has(const Cursor* cursor, uint64_t count) { return cursor->remaining >= count; }

// Steps over `count` bytes; false (cursor unchanged) when too few remain.
inline bool Skip(Cursor* cursor, uint64_t count) {
  if (!Has(cursor, count)) return false;
  cursor->position += count;
  cursor->remaining -= count;
  return true;
}

}  // namespace om::bytes
