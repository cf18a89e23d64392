/*
 * Builds byte images of OXPMedia containers for the tests: a head holding the magic, version 1,
 * the pool size S, the string count N, the characters and a (length, offset) table; records with a
 * 12-byte header of type, L and C; a table of contents as record type 0 with 16 bytes per entry.
 * For two strings of 15 and 5 characters the head is 20 + 20 + 16 = 56 bytes.
 */
#include "container_bytes.h"

Bytes ContainerHead(const std::vector<std::string>& strings) {
  ByteBuilder b(true);
  uint32_t total = 0;
  for (const std::string& s : strings) total += static_cast<uint32_t>(s.size());
  b.Text("OXPMedia").U32(1).U32(total).U32(static_cast<uint32_t>(strings.size()));
  for (const std::string& s : strings) b.Text(s);
  // Offsets are cumulative through the pool: TableOfContents, Hints, Abc give (15, 0) (5, 15) (3,
  // 20).
  uint32_t offset = 0;
  for (const std::string& s : strings) {
    b.U32(static_cast<uint32_t>(s.size())).U32(offset);
    offset += static_cast<uint32_t>(s.size());
  }
  return b.bytes();
}

Bytes Record(uint32_t type, const Bytes& data, const std::vector<Bytes>& children) {
  Bytes nested = Concat(children);
  ByteBuilder b(true);
  b.U32(type).U32(static_cast<uint32_t>(data.size() + nested.size()));
  // Record(2, Words({1})) has no children, so C is 0 and the record is 16 bytes.
  b.U32(children.empty() ? 0 : static_cast<uint32_t>(data.size()));
  b.Raw(data.data(), data.size()).Raw(nested.data(), nested.size());
  return b.bytes();
}

Bytes TableOfContents(const std::vector<TocEntry>& entries) {
  ByteBuilder b(true);
  b.U32(static_cast<uint32_t>(entries.size()));
  for (const TocEntry& e : entries) b.U32(e.name).U32(e.owner).U32(e.type).U32(e.position);
  return Record(0, b.bytes());
}

Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Words(const std::vector<uint32_t>& words) {
  ByteBuilder b(true);
  for (uint32_t w : words) b.U32(w);
  return b.bytes();
}
