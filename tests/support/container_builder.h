// Builds OXPMedia container images by hand, for the tests, the fuzz seeds and
// the benchmark inputs. Two levels:
//  - ContainerHead / Record / TableOfContents put exactly the given words in
//    place, positions worked out by the caller: for damaged containers and for
//    expected files written out field by field;
//  - ContainerBuilder lays out a whole valid container from a tree of objects,
//    as the compiler's writer lays it out (string pool, a table of contents
//    over the top-level resources, the record tree; no hint records).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

class ContainerBuilder;

// Big-endian object data. Ref() interns its text in the builder's pool.
class DataWriter {
 public:
  explicit DataWriter(ContainerBuilder* pool) : pool_(pool) {}
  DataWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  DataWriter& U32(uint32_t v);
  DataWriter& U16(uint16_t v);
  DataWriter& F32(float v);
  // An optional string reference: 0 for none, else index + 1.
  DataWriter& Ref(const std::optional<std::string>& text);
  Bytes& bytes() { return bytes_; }

 private:
  ContainerBuilder* pool_;
  Bytes bytes_;
};

struct ObjectSpec {
  std::string type;
  std::optional<std::string> name;   // top-level resources only
  std::optional<std::string> owner;  // top-level resources only
  Bytes data;
  std::vector<ObjectSpec> children;
};

class ContainerBuilder {
 public:
  ContainerBuilder();
  // Index of the text in the pool, interning it on first use.
  uint32_t Intern(const std::string& text);
  DataWriter Data() { return DataWriter(this); }
  // Adds a top-level resource with a table of contents entry.
  void AddResource(ObjectSpec resource) { resources_.push_back(std::move(resource)); }
  // Lists resource `index` (in adding order) `copies` more times in the table
  // of contents, all entries pointing at its one record.
  void RepeatTableEntry(uint32_t index, uint32_t copies) { repeats_.push_back({index, copies}); }
  Bytes Build();

 private:
  std::vector<std::string> strings_;
  std::vector<ObjectSpec> resources_;
  std::vector<std::pair<uint32_t, uint32_t>> repeats_;
};
