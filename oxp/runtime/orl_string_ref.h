// orlStringRef: a non-owning view of one string of a loaded container: a
// length and a pointer into the container's character block (no terminator).
// The absent reference has length 0 and a null pointer.
#pragma once
#include <cstdint>

namespace OXP {

struct orlStringRef {
  uint32_t length = 0;
  const char* pointer = nullptr;

  bool IsAbsent() const { return pointer == nullptr; }
};

}  // namespace OXP
