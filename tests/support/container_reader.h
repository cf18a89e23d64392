// A small, bounds-checked reader of written OXPMedia containers for the tests:
// the string table, the record tree, the table of contents (name and owner of
// each top-level resource) and the hint counts, all resolved to texts.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "files.h"

inline const char kNoName[] = "<none>";

struct ContainerRecord {
  uint32_t position = 0;  // of the record's 12-byte header in the file
  std::string type;
  std::string name = kNoName;   // from the table of contents; top-level resources only
  std::string owner = kNoName;  // likewise
  Bytes data;
  std::vector<ContainerRecord> children;
};

struct ContainerView {
  uint32_t stringTablePosition = 0;      // of the first string's (length, offset) pair
  uint32_t tableOfContentsPosition = 0;  // of its record header; 0 without one
  std::vector<std::string> strings;
  std::vector<ContainerRecord> resources;  // top-level records other than the contents and hints
  // (key, resource type, element) -> count; key kNoName for the group without key.
  std::map<std::tuple<std::string, std::string, std::string>, int32_t> hints;
};

// Parses a whole container; false (with a reason) on any inconsistency.
bool ReadContainer(const Bytes& file, ContainerView* view, std::string* error);

// The first record of the given type among records, or null.
const ContainerRecord* FirstOfType(const std::vector<ContainerRecord>& records, const std::string& type);

// Walks big-endian values of one record's data, resolving string references.
class DataReader {
 public:
  DataReader(const ContainerView& view, const Bytes& data) : view_(view), data_(data) {}
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32();
  std::string OptionalString();  // kNoName for 0
  bool AtEnd() const { return position_ == data_.size(); }
  size_t Remaining() const { return data_.size() - position_; }

 private:
  const ContainerView& view_;
  const Bytes& data_;
  size_t position_ = 0;
};
