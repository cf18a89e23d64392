// Runs omdump's decoding and both renderings on arbitrary bytes, as a
// container or, when they start with the DPM id, as a DPM model. Anything
// that leaves the call (or a crash, leak or hang) is a finding, and so is
// JSON output that does not parse (also the part shown of a broken file),
// and a refusal of a container or a DPM model that does not say why and
// where (a reason and a byte inside the input).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "container_dump.h"
#include "dpm_reader.h"
#include "dump_file.h"
#include "json_syntax_check.h"

namespace {

void RequirePlaced(const om::Error& error, size_t size) {
  if (error.why.empty() || !error.where.HasOffset() || static_cast<uint64_t>(error.where.offset) > size)
    __builtin_trap();
}

void CheckContainerRefusals(const std::vector<uint8_t>& bytes) {
  try {
    const ContainerDump dump = DumpContainerBytes(bytes, "fuzz.omdl");
    if (dump.stopped) RequirePlaced(dump.stop, bytes.size());
    if (dump.malformedRecords > 0) RequirePlaced(dump.firstMalformed, bytes.size());
  } catch (const OXP::orlException& failure) {
    RequirePlaced(failure.ToError(), bytes.size());
  }
}

void CheckDpmRefusal(const std::vector<uint8_t>& bytes) {
  om::dpm::Model model;
  om::dpm::ReadError error;
  if (!om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &error)) RequirePlaced(error, bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  // An exactly sized copy, so reads past the end are caught.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();
  DumpOptions text;
  text.allFrames = true;
  volatile size_t length = DumpFileBytes(bytes, "fuzz.omdl", text).report.size();
  (void)length;
  DumpOptions json;
  json.json = true;
  const DumpOutcome outcome = DumpFileBytes(bytes, "fuzz.omdl", json);
  if ((outcome.status == 0 || !outcome.report.empty()) && !IsValidJson(outcome.report)) __builtin_trap();
  if (om::dpm::LooksLikeDpm(bytes.data(), bytes.size())) {
    CheckDpmRefusal(bytes);
  } else {
    CheckContainerRefusals(bytes);
  }
  return 0;
}
