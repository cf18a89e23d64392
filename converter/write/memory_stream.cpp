/*
 * Holds written bytes in a vector; a write after a seek overwrites in place and grows it only past
 * the end.
 */
#include "memory_stream.h"

#include <cstring>

namespace ORVA {

uint32_t MemoryStream::Write(const void* buffer, uint32_t count) {
  if (count == 0) return 0;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

int MemoryStream::Seek(uint32_t offset) {
  position_ = offset;
  return 0;
}

}  // namespace ORVA
