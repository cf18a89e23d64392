// Runs the dumper's decoding and both renderings on arbitrary bytes. Only
// orlException may leave the decoding; anything else (or a crash, leak or
// hang) is a finding, and so is JSON output that does not parse.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "container_dump.h"
#include "json_syntax_check.h"
#include "orl_exceptions.h"
#include "reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  // An exactly sized copy, so reads past the end are caught.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();
  try {
    ContainerDump dump = DumpContainerBytes(bytes, "fuzz.omdl");
    volatile size_t length = RenderText(dump).size();
    (void)length;
    if (!IsValidJson(RenderJson(dump))) __builtin_trap();
  } catch (const OXP::orlException&) {
  }
  return 0;
}
