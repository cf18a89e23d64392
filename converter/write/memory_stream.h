// An output stream that keeps its bytes in memory, for running a conversion
// without files (the fuzz target, tests and the benchmark's in-process mode).
#pragma once
#include <cstdint>
#include <vector>

#include "dpm_sink.h"

namespace ORVA {

class MemoryStream : public DpmSink {
 public:
  uint32_t Write(const void* buffer, uint32_t count) override;
  int Seek(uint32_t offset) override;

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
};

}  // namespace ORVA
