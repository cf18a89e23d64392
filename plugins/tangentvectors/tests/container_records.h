// Reads the record tree of a written OXPMedia container for the generators'
// process tests: each record's type text, data bytes and child records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ContainerNode {
  std::string type;
  std::vector<uint8_t> data;
  std::vector<ContainerNode> children;
};

// Parses the top-level records; false when the file is malformed.
bool ReadContainerRecords(const std::vector<uint8_t>& file, std::vector<ContainerNode>* records);

// The first record of the given type among nodes, or null.
const ContainerNode* FirstOfType(const std::vector<ContainerNode>& nodes, const std::string& type);
