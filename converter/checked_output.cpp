/*
 * Wraps a stream and forwards each call while tracking the position and the furthest byte written.
 * Any short write or failed move is recorded in failed_. Close then compares the size on disk with
 * that furthest byte.
 */
#include "checked_output.h"

#include <sys/stat.h>

namespace ORVA {

CheckedOutput::~CheckedOutput() { delete inner_; }

uint32_t CheckedOutput::Write(const void* buffer, uint32_t count) {
  if (!inner_) return 0;
  const uint32_t written = inner_->Write(buffer, count);
  if (written != count) failed_ = true;
  position_ += written;
  if (position_ > end_) end_ = position_;
  return written;
}

int CheckedOutput::Skip(int32_t offset) {
  const int64_t target = static_cast<int64_t>(position_) + offset;
  // A move to before the start is refused here without reaching the inner stream.
  const int status = inner_ && target >= 0 ? inner_->Skip(offset) : -1;
  if (status != 0)
    failed_ = true;
  else
    position_ = static_cast<uint64_t>(target);
  return status;
}

int CheckedOutput::Seek(uint32_t offset) {
  const int status = inner_ ? inner_->Seek(offset) : -1;
  if (status != 0)
    failed_ = true;
  else
    position_ = offset;
  return status;
}

bool CheckedOutput::Close() {
  if (!inner_) return !failed_;
  delete inner_;  // flushes and closes the file
  inner_ = nullptr;
  struct stat info;
  // Catches data lost at close: if 100 bytes were written but the file holds 96, the output fails
  // here.
  if (stat(path_.c_str(), &info) != 0 || static_cast<uint64_t>(info.st_size) != end_) failed_ = true;
  return !failed_;
}

}  // namespace ORVA
