/*
 * Steps the chunk walk over a file header by header, numbering each and never moving past the
 * bytes.
 */
#include "actorx_directory.h"

#include <cstring>

namespace om::actorx {

bool ChunkWalk::Next(ChunkEntry* entry) {
  std::memset(entry, 0, sizeof *entry);
  entry->start = Offset(&cursor_);
  entry->number = ++number_;
  if (!ReadChunkHeader(&cursor_, &entry->header)) return false;
  entry->records = Offset(&cursor_);
  return true;
}

bool ChunkWalk::StepAnnounced(const ChunkEntry& entry) {
  const ChunkHeader& header = entry.header;
  // Negative fields are refused first, since casting them to 64 bits would give huge sizes.
  if (header.dataSize < 0 || header.dataCount < 0 || AnnouncedBytes(header) > cursor_.remaining) return false;
  return Step(AnnouncedBytes(header));
}

}  // namespace om::actorx
