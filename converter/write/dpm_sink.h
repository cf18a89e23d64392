// Where the DPM writer's bytes go: written in order from offset 0, with one
// move back to the start to write the header again. The program's sink is a
// temporary output file (output_file_stream.h); tests and the fuzz target
// keep the bytes in memory (memory_stream.h).
#pragma once
#include <cstdint>

namespace ORVA {

class DpmSink {
 public:
  virtual ~DpmSink() = default;
  // Writes `count` bytes at the position; answers the bytes written.
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
  // Moves to `offset` from the start; 0 on success.
  virtual int Seek(uint32_t offset) = 0;
};

}  // namespace ORVA
