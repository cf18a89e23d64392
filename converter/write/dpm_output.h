// A buffered big-endian byte sink over an output stream. It counts its own
// position in 64 bits and remembers the first failed write or seek, so the
// caller can check once at the end instead of after every value.
#pragma once
#include <cstdint>
#include <vector>

#include "dpm_sink.h"

namespace ORVA {

class DpmOutput {
 public:
  explicit DpmOutput(DpmSink* stream);
  DpmOutput(const DpmOutput&) = delete;
  DpmOutput& operator=(const DpmOutput&) = delete;

  void Bytes(const void* data, uint64_t count);
  void U32(uint32_t value);
  void F32(float value);
  // Room for count bytes at the end of the buffer, to be filled by the caller.
  uint8_t* Reserve(uint32_t count);
  uint64_t Position() const { return position_; }

  // Writes what is buffered, then `header` again at offset 0.
  void RewriteStart(const uint8_t* header, uint32_t count);
  // Writes what is buffered; true when every write and seek succeeded.
  bool Finish();

 private:
  void Flush();

  DpmSink* stream_;
  std::vector<uint8_t> buffer_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace ORVA
