/*
 * Reads a file into a byte vector in 64 KiB chunks and stops with a refusal once the running total
 * would pass kMaxFileSize. Open, read and size failures are reported through an om::Error. Only an
 * open failure fills the hint.
 */
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dpm_format.h"

namespace om::dpm {

namespace {

// Sets what and why, and resets where and hint so nothing from an earlier failure survives. It
// returns false so callers can return its result directly.
bool Refuse(om::Error* error, std::string what, std::string why) {
  error->what = std::move(what);
  error->where = om::Where();
  error->why = std::move(why);
  error->hint.clear();
  return false;
}

}  // namespace

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, om::Error* error, const char* kind) {
  bytes->clear();
  errno = 0;
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    // errno is saved at once, before the string building below runs further library calls that may
    // change it.
    const int openError = errno;
    Refuse(error, "Could not open " + std::string(path), std::strerror(openError));
    error->hint = om::MissingRelativePathHint(path, openError);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // The check runs before the insert, so bytes never grows past kMaxFileSize. The chunk that
    // would cross the limit is never appended.
    if (bytes->size() + got > kMaxFileSize) {
      std::fclose(file);
      return Refuse(error, "File too large for " + std::string(kind) + ": " + std::string(path),
                    "more than " + std::to_string(kMaxFileSize) + " bytes");
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  // fread sets errno on a failed read (reading a folder gives EISDIR).
  const int readError = std::ferror(file) ? (errno ? errno : EIO) : 0;
  // The stream is closed before any refusal is built, on both the success and the read-error
  // paths.
  std::fclose(file);
  if (readError) return Refuse(error, "Could not read " + std::string(path), std::strerror(readError));
  return true;
}

}  // namespace om::dpm
