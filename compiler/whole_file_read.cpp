#include "whole_file_read.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace {

// Below this size one read is as fast as two.
constexpr size_t kSplitSize = size_t{8} << 20;

// Reads [offset, offset + size) of the file into bytes; stops at the end of
// the file or at a failed read. Returns the bytes read.
size_t ReadRange(int fd, char* bytes, size_t offset, size_t size, int* error) {
  size_t done = 0;
  *error = 0;
  while (done < size) {
    const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      break;
    }
    if (got == 0) break;  // the file became shorter
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace

size_t ReadWholeFile(int fd, char* bytes, size_t size, int* error) {
  if (size >= kSplitSize) {
    const size_t half = size / 2;
    size_t secondDone = 0;
    int secondError = 0;
    try {
      std::thread second([&] { secondDone = ReadRange(fd, bytes + half, half, size - half, &secondError); });
      const size_t firstDone = ReadRange(fd, bytes, 0, half, error);
      second.join();
      if (firstDone != half) return firstDone;
      *error = secondError;
      return half + secondDone;
    } catch (const std::system_error&) {
      // No second thread: read it all here.
    }
  }
  return ReadRange(fd, bytes, 0, size, error);
}
