// The OXPMedia container layout, shared by the compiler's writer and the
// runtime library's reader. All numbers are unsigned 32-bit big-endian words.
//
//   0       8    magic "OXPMedia" (no terminator)
//   8       4    version (1)
//   12      4    S: total characters of all strings
//   16      4    N: number of strings
//   20      S    the characters in index order, no terminators
//   20+S    8N   per string: length, offset within the characters
//   ...          top-level records: table of contents (when E > 0), one
//                hint record per hint group, then the resources
//
// Record: type (string index), L (bytes after this 12-byte header), C (offset of
// the first child from the first data byte, 0 without children), D data bytes
// (D = C with children, else L), then the child records.
#pragma once
#include <cstdint>

inline constexpr char kContainerMagic[8] = {'O', 'X', 'P', 'M', 'e', 'd', 'i', 'a'};
inline constexpr uint32_t kContainerMagicSize = 8;
inline constexpr uint32_t kContainerVersion = 1;
inline constexpr uint32_t kContainerHeaderSize = 20;      // magic, version, S, N
inline constexpr uint32_t kContainerStringEntrySize = 8;  // length, offset
inline constexpr uint32_t kRecordHeaderSize = 12;         // type, L, C

// Strings every project interns first, so their indices are fixed.
inline constexpr char kTableOfContentsType[] = "TableOfContents";  // index 0
inline constexpr char kHintsType[] = "Hints";                       // index 1
inline constexpr uint32_t kTableOfContentsTypeIndex = 0;
inline constexpr uint32_t kHintsTypeIndex = 1;

// Table of contents data: E, then E entries of (name ref, owner ref, type, position).
// Optional references are 0 or index + 1; position is the record header's position.
inline constexpr uint32_t kTocEntrySize = 16;
// Hint record data: M, then M entries of (resource type, element, signed count).
inline constexpr uint32_t kHintEntrySize = 12;
