// Hand-made OXPMedia containers for the reader tests: the file head from a
// list of strings, records from a type index, data and complete child records,
// and table of contents entries. Positions are worked out by the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files.h"

struct TocEntry {
  uint32_t name;   // optional reference: 0 or index + 1
  uint32_t owner;  // optional reference
  uint32_t type;   // string index
  uint32_t position;
};

// Magic, version 1, S, N, the characters and the (length, offset) table.
Bytes ContainerHead(const std::vector<std::string>& strings);
// A record: type, L, C (the data size when there are children, else 0), data, children.
Bytes Record(uint32_t type, const Bytes& data, const std::vector<Bytes>& children = {});
// The table of contents record (type index 0) with these entries.
Bytes TableOfContents(const std::vector<TocEntry>& entries);
Bytes Concat(const std::vector<Bytes>& parts);
// Big-endian 32-bit words as data bytes.
Bytes Words(const std::vector<uint32_t>& words);
