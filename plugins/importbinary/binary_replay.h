// Replays a binary resource description into the current project through the
// host services. A description is a stream of items: one type code byte, then
// the payload (big-endian numbers; strings are a 32-bit length and that many
// bytes, the length 0xFFFFFFFF meaning "no string"). An ObjectBegin item opens a
// nested level that fills the new object; LevelEnd or DataEnd closes it, and
// the end of the data closes every open level.
//
// The description is untrusted: every length is checked against the bytes that
// remain before anything is allocated, nesting is bounded by kMaxObjectNesting
// (one loop keeps the open levels on a fixed stack), and the first fault stops
// the replay with a BinaryError that says what and where; the command prints it
// and ends the process.
#pragma once
#include <cstdint>
#include <string>

#include "om_error.h"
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
// level 1). Deeper nesting is a format error; the bound also keeps every later
// walk over the resulting object tree shallow.
inline constexpr uint32_t kMaxObjectNesting = 1024;

// Why a replay stopped, as the one error value (om_error.h): what is the
// message the command prints ("Binary file formatted incorrectly" or "Unknown
// binary type code encountered"), where.offset the byte in the description
// where the offending code, length or field starts, why a short reason.
struct BinaryError : om::Error {};

extern const char kBinaryFormatMessage[];       // "Binary file formatted incorrectly\n"
extern const char kBinaryUnknownCodeMessage[];  // "Unknown binary type code encountered\n"

// Replays `size` bytes into the project the host services work on. Returns true
// when the data ends or a top-level LevelEnd/DataEnd is met; false at the first
// fault, with error filled. What was replayed before the fault stays in the
// project. Safe on arbitrary input.
bool ReplayBinaryDescription(HostServices* host, const uint8_t* bytes, uint32_t size, BinaryError* error);
