// The chunk walk that both ActorX readers build their directory pass on: it
// reads chunk headers front to back on the bounds-checked cursor, numbers
// them from 1 in file order and tells where each header and its records
// start. What a reader keeps, skips or refuses is its own rule; the walk only
// moves when told to and never past the end of the bytes.
#pragma once
#include <cstdint>

#include "actorx_format.h"

namespace om::actorx {

// One chunk header as the walk found it.
struct ChunkEntry {
  uint32_t number;     // in file order, from 1 (the file header is chunk 1)
  uint64_t start;      // byte offset of the header
  uint64_t records;    // byte offset of the first record, just after the header
  ChunkHeader header;  // id, record size and record count as stored
};

class ChunkWalk {
 public:
  ChunkWalk(const uint8_t* bytes, uint64_t size) : cursor_(Start(bytes, size)) {}

  // Headers read so far (also the number of the last one).
  uint32_t Count() const { return number_; }
  // Byte offset of the walk and the bytes that remain behind it.
  uint64_t Position() const { return Offset(&cursor_); }
  uint64_t Remaining() const { return cursor_.remaining; }

  // Reads the next header into `entry`, numbering it. False when the bytes
  // end inside it: `entry` then holds its number and start, and Remaining()
  // what was left after the part that could be read.
  bool Next(ChunkEntry* entry);

  // Steps over `count` bytes; false (the walk unmoved) when fewer remain.
  bool Step(uint64_t count) { return Skip(&cursor_, count); }

  // Steps over the records `entry` announces (record size x count); false
  // (the walk unmoved) when a field is negative or they run past the end.
  bool StepAnnounced(const ChunkEntry& entry);

 private:
  Cursor cursor_;
  uint32_t number_ = 0;
};

// Bytes of `count` records of `size` each, when both are not negative.
inline uint64_t AnnouncedBytes(const ChunkHeader& header) {
  return static_cast<uint64_t>(header.dataSize) * static_cast<uint64_t>(header.dataCount);
}

}  // namespace om::actorx
