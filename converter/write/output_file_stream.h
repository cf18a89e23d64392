// The DPM writer's output stream over an OXP::OutputFile: writes go to the
// temporary file beside the target, seeks move within it, and the first
// failure keeps the system's reason for the message.
#pragma once
#include <cstdint>

#include "dpm_sink.h"
#include "orl_output_file.h"

namespace ORVA {

class OutputFileStream : public DpmSink {
 public:
  // `file` must be open and outlive the stream.
  explicit OutputFileStream(OXP::OutputFile& file) : file_(file) {}

  uint32_t Write(const void* buffer, uint32_t count) override;
  int Seek(uint32_t offset) override;

  // One past the last byte written: the file's size when all went well.
  uint64_t End() const { return end_; }
  // errno of the first failed write or seek, or 0.
  int Error() const { return error_; }

 private:
  int MoveTo(int64_t target);

  OXP::OutputFile& file_;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  int error_ = 0;
};

}  // namespace ORVA
