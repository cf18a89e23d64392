// A minimal, bounds-checked walk over a container: magic, version, string
// pool, then records of (type, L, C, data, children).
#include "container_records.h"

#include <cstring>

namespace {

// strings must be filled before Records runs, because type indices are checked against it.
struct Reader {
  const std::vector<uint8_t>& bytes;
  std::vector<std::string> strings;

  bool U32(uint64_t at, uint32_t* value) const {
    // The first test stops bytes.size() - at from underflowing. Values are read big-endian.
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    *value = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    return true;
  }

  // Reads the records in [begin, end) into nodes.
  bool Records(uint64_t begin, uint64_t end, std::vector<ContainerNode>* nodes, int depth) const {
    // The depth cap bounds recursion on nested child records.
    if (depth > 64) return false;
    while (begin < end) {
      uint32_t type, length, childOffset;
      // Each record header is 12 bytes: a string index, the data length and the child offset.
      if (end - begin < 12 || !U32(begin, &type) || !U32(begin + 4, &length) || !U32(begin + 8, &childOffset)) {
        return false;
      }
      const uint64_t dataStart = begin + 12;
      if (type >= strings.size() || length > end - dataStart || childOffset > length) return false;
      ContainerNode node;
      node.type = strings[type];
      // A childOffset of 0 means there are no children. For example, length 20 and childOffset 8
      // give 8 data bytes, with child records filling the last 12.
      const uint64_t dataSize = childOffset != 0 ? childOffset : length;
      node.data.assign(bytes.begin() + dataStart, bytes.begin() + dataStart + dataSize);
      if (!Records(dataStart + dataSize, dataStart + length, &node.children, depth + 1)) return false;
      nodes->push_back(std::move(node));
      begin = dataStart + length;
    }
    return true;
  }
};

}  // namespace

bool ReadContainerRecords(const std::vector<uint8_t>& file, std::vector<ContainerNode>* records) {
  Reader reader{file, {}};
  uint32_t version, characters, count;
  // The header is 20 bytes: an 8-byte magic, then version, pool size and string count.
  if (file.size() < 20 || std::memcmp(file.data(), "OXPMedia", 8) != 0) return false;
  if (!reader.U32(8, &version) || !reader.U32(12, &characters) || !reader.U32(16, &count) || version != 1) return false;
  const uint64_t tableStart = 20 + uint64_t{characters};
  // Dividing instead of multiplying count by 8 avoids overflow.
  if (tableStart > file.size() || (file.size() - tableStart) / 8 < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0, offset = 0;
    // These reads cannot fail, because the check above proved the table fits.
    reader.U32(tableStart + 8 * uint64_t{i}, &length);
    reader.U32(tableStart + 8 * uint64_t{i} + 4, &offset);
    if (offset > characters || length > characters - offset) return false;
    reader.strings.emplace_back(reinterpret_cast<const char*>(file.data()) + 20 + offset, length);
  }
  // Records start after the string table and run to the end of the file.
  return reader.Records(tableStart + 8 * uint64_t{count}, file.size(), records, 0);
}

const ContainerNode* FirstOfType(const std::vector<ContainerNode>& nodes, const std::string& type) {
  for (const ContainerNode& node : nodes) {
    if (node.type == type) return &node;
  }
  return nullptr;
}
