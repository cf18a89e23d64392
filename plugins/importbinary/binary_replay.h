// Replays a binary resource description into the current project through the
// host services. A description is a stream of items: one type code byte, then
// the payload (big-endian numbers; strings are a 32-bit length and that many
// bytes, the length 0xFFFFFFFF meaning "no string"). An ObjectBegin item opens a
// nested level that fills the new object; LevelEnd or DataEnd closes it, and
// the end of the data closes every open level.
//
// The description is untrusted: every length is checked against the bytes that
// remain before anything is allocated, nesting is bounded by kMaxObjectNesting
// (levels are replayed with an explicit stack, not by recursion), and any fault
// ends the process through OmFatal with "Binary file formatted incorrectly\n"
// (or "Unknown binary type code encountered\n" for a code above 8).
#pragma once
#include <cstdint>

#include "om_host.h"

enum BinaryItemCode : uint8_t {
  kItemInt32Value = 0,           // 4 bytes -> WriteInt32
  kItemInt16Value = 1,           // 2 bytes -> WriteUInt16
  kItemOptionalStringValue = 2,  // string (may be none) -> WriteOptionalStringRef
  kItemStringValue = 3,          // string (must be present) -> WriteStringRef
  kItemHintEntry = 4,            // type, element, key strings, 4-byte count -> AddHint
  kItemObjectBegin = 5,          // type, name, owner strings, then a nested level
  kItemLevelEnd = 6,             // closes the current level
  kItemDataEnd = 7,              // closes the current level, like LevelEnd
  kItemRawBytes = 8,             // 4-byte length n, n bytes -> WriteBytes
};

// String length that stands for "no string"; no text bytes follow it.
inline constexpr uint32_t kNoStringLength = 0xFFFFFFFFu;

// Deepest chain of nested objects a description may open (a resource counts as
// level 1). Deeper nesting is a format error; the bound also keeps the
// container writer's recursion over the resulting tree shallow.
inline constexpr uint32_t kMaxObjectNesting = 1024;

// Replays `size` bytes into the project the host services work on. Returns when
// the data ends or a top-level LevelEnd/DataEnd is met; ends the process on any
// fault. Safe on arbitrary input.
void ReplayBinaryDescription(HostServices* host, const uint8_t* bytes, uint32_t size);
