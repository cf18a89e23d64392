#include "whole_file.h"

#include <cstdio>

#include "dpm_format.h"

namespace om::dpm {

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, std::string* error, const char* kind) {
  bytes->clear();
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    *error = "Could not open " + std::string(path);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (bytes->size() + got > kMaxFileSize) {
      std::fclose(file);
      *error = "File too large for " + std::string(kind) + ": " + std::string(path);
      return false;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) *error = "Could not read " + std::string(path);
  return !failed;
}

}  // namespace om::dpm
