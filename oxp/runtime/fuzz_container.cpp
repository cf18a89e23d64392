// Opens arbitrary bytes as a container and walks everything reachable. Only
// orlException may leave the library; anything else (or a crash, leak or
// hang) is a finding, and so is a refusal that does not say why or where.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "container_walker.h"
#include "orl_media_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  // An exactly sized copy, so reads past the end are caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);
  OXP::orlMediaContainer container;
  try {
    container.Open(OXP::orlMemReader(block.get(), static_cast<uint32_t>(size)));
    WalkTotals totals;
    WalkContainer(container, &totals);
    if (totals.unplacedRefusals != 0) __builtin_trap();
  } catch (const OXP::orlException& failure) {
    if (!IsPlaced(failure, static_cast<uint32_t>(size))) __builtin_trap();
  }
  return 0;
}
