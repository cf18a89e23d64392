// One run of omdump on a file's bytes: a DPM model (recognised by its id)
// or a compiled container, rendered as text or JSON, with the messages for
// standard error and the exit status. Safe on any bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DumpOptions {
  bool json = false;
  bool allFrames = false;  // text: every frame of a DPM model
};

struct DumpOutcome {
  std::string report;    // for standard output
  std::string messages;  // for standard error, whole lines
  int status = 0;        // 0, or 1 for a file that is unreadable or broken
};

DumpOutcome DumpFileBytes(const std::vector<uint8_t>& bytes, const std::string& fileName, const DumpOptions& options);
