/*
 * Passes writes and seeks to the open output file, tracking the current position and the furthest
 * byte written.
 */
#include "output_file_stream.h"

#include <cerrno>
#include <cstdio>

namespace ORVA {

uint32_t OutputFileStream::Write(const void* buffer, uint32_t count) {
  errno = 0;
  if (!file_.Write(buffer, count)) {
    // Only the first failure is kept; EIO is used when the failed call left errno at 0.
    if (error_ == 0) error_ = errno ? errno : EIO;
    return 0;
  }
  position_ += count;
  // A write after a seek back leaves end_ where it was.
  if (position_ > end_) end_ = position_;
  return count;
}

int OutputFileStream::MoveTo(int64_t target) {
  std::FILE* stream = file_.Stream();
  errno = 0;
  if (!stream || target < 0 || std::fseek(stream, static_cast<long>(target), SEEK_SET) != 0) {
    if (error_ == 0) error_ = errno ? errno : EIO;
    return -1;
  }
  position_ = static_cast<uint64_t>(target);
  return 0;
}

int OutputFileStream::Seek(uint32_t offset) { return MoveTo(offset); }

}  // namespace ORVA
