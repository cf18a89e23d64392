// An output stream that keeps its bytes in memory, for running a conversion
// without files (the fuzz target, tests and the benchmark's in-process mode).
#pragma once
#include <cstdint>
#include <vector>

#include "orl_file_system.h"

namespace ORVA {

class MemoryStream : public OXP::orlFileStream {
 public:
  uint32_t GetSize() override { return 0; }
  ~MemoryStream() override = default;
  uint32_t Read(void*, uint32_t) override { return 0; }
  uint32_t Write(const void* buffer, uint32_t count) override;
  int Skip(int32_t offset) override;
  uint32_t Tell() override { return static_cast<uint32_t>(position_); }
  int Seek(uint32_t offset) override;
  bool IsValid() override { return true; }
  void Hint(uint32_t) override {}

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
};

}  // namespace ORVA
