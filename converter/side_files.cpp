#include "side_files.h"

namespace ORVA {

namespace {

bool WriteAll(OXP::orlFileStream* stream, const std::string& text) {
  const uint32_t count = static_cast<uint32_t>(text.size());
  return text.empty() || stream->Write(text.data(), count) == count;
}

}  // namespace

SideFileState& SideFiles() {
  static SideFileState state;
  return state;
}

void WriteQcText(const std::string& text) {
  SideFileState& state = SideFiles();
  if (state.qcStream && !WriteAll(state.qcStream, text)) state.qcFailed = true;
}

void WriteHeaderText(const std::string& text) {
  SideFileState& state = SideFiles();
  if (state.headerStream && !WriteAll(state.headerStream, text)) state.headerFailed = true;
}

}  // namespace ORVA
