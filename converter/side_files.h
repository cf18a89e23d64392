// The program-wide side-file state: the base name of every symbol and the
// header (.qh) and qc streams. The driver sets it before the DPM writer runs;
// the writer adds the per-frame lines to each stream that is open.
#pragma once
#include <string>

#include "orl_file_system.h"

namespace ORVA {

struct SideFileState {
  std::string baseName;
  OXP::orlFileStream* qcStream = nullptr;      // none: no qc lines
  OXP::orlFileStream* headerStream = nullptr;  // none: no header lines
  bool qcFailed = false;                       // a write to the qc stream fell short
  bool headerFailed = false;                   // a write to the header stream fell short
};

SideFileState& SideFiles();

// Writes text to the qc or header stream when it is open, noting short writes.
void WriteQcText(const std::string& text);
void WriteHeaderText(const std::string& text);

}  // namespace ORVA
