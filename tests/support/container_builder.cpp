/*
 * Serializes test containers in big-endian form. The output is a head holding a string pool, an
 * optional table of contents record, then one record per resource. ContainerBuilder interns every
 * type, name and owner string into the pool. Build then lays out the records and computes each
 * resource's byte position from the head size and the table size. DataWriter writes record
 * payloads, with Ref storing pooled string references.
 */
#include "container_builder.h"

#include "byte_order.h"

Bytes ContainerHead(const std::vector<std::string>& strings) {
  ByteBuilder b(true);
  uint32_t total = 0;
  for (const std::string& s : strings) total += static_cast<uint32_t>(s.size());
  // The layout is the magic text, the value 1, the total string bytes and the string count. After
  // these come the concatenated strings and a size and offset pair for each string. For strings
  // "ab" and "c" the pairs are (2, 0) and (1, 2).
  b.Text("OXPMedia").U32(1).U32(total).U32(static_cast<uint32_t>(strings.size()));
  for (const std::string& s : strings) b.Text(s);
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
  // The length covers payload plus nested records. The third field is the payload length only when
  // there are children, and 0 otherwise.
  b.U32(type).U32(static_cast<uint32_t>(data.size() + nested.size()));
  b.U32(children.empty() ? 0 : static_cast<uint32_t>(data.size()));
  b.Raw(data.data(), data.size()).Raw(nested.data(), nested.size());
  return b.bytes();
}

Bytes TableOfContents(const std::vector<TocEntry>& entries) {
  ByteBuilder b(true);
  b.U32(static_cast<uint32_t>(entries.size()));
  for (const TocEntry& e : entries) b.U32(e.name).U32(e.owner).U32(e.type).U32(e.position);
  // Type 0 is the pool index of "TableOfContents", which the constructor interns first.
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

namespace {

uint32_t OptionalRef(ContainerBuilder& pool, const std::optional<std::string>& text) {
  // 0 marks an absent string, so present strings are stored as pool index plus one.
  return text ? pool.Intern(*text) + 1 : 0;
}

void InternTypes(ContainerBuilder& pool, const ObjectSpec& object) {
  pool.Intern(object.type);
  for (const ObjectSpec& child : object.children) InternTypes(pool, child);
}

Bytes ObjectRecord(ContainerBuilder& pool, const ObjectSpec& object) {
  std::vector<Bytes> children;
  for (const ObjectSpec& child : object.children) children.push_back(ObjectRecord(pool, child));
  return Record(pool.Intern(object.type), object.data, children);
}

}  // namespace

DataWriter& DataWriter::U32(uint32_t v) {
  om::bytes::AppendU32BE(&bytes_, v);
  return *this;
}

DataWriter& DataWriter::U16(uint16_t v) {
  om::bytes::AppendU16BE(&bytes_, v);
  return *this;
}

DataWriter& DataWriter::F32(float v) { return U32(om::bytes::BitsFromFloat(v)); }

DataWriter& DataWriter::Ref(const std::optional<std::string>& text) { return U32(OptionalRef(*pool_, text)); }

ContainerBuilder::ContainerBuilder() {
  Intern("TableOfContents");
  Intern("Hints");
}

uint32_t ContainerBuilder::Intern(const std::string& text) {
  // Duplicate text returns its first index, so interning again does not grow the pool.
  for (uint32_t i = 0; i < strings_.size(); ++i)
    if (strings_[i] == text) return i;
  strings_.push_back(text);
  return static_cast<uint32_t>(strings_.size() - 1);
}

Bytes ContainerBuilder::Build() {
  // Every string must be in the pool before the pool is written.
  for (const ObjectSpec& resource : resources_) {
    InternTypes(*this, resource);
    OptionalRef(*this, resource.name);
    OptionalRef(*this, resource.owner);
  }
  std::vector<Bytes> records;
  // ObjectRecord interns again, but every string is already pooled, so indices stay fixed.
  for (const ObjectSpec& resource : resources_) records.push_back(ObjectRecord(*this, resource));

  Bytes head = ContainerHead(strings_);
  uint32_t entryCount = static_cast<uint32_t>(resources_.size());
  // Each repeat adds extra copies of one resource's entry, and those copies count toward the table
  // size.
  for (const auto& repeat : repeats_) entryCount += repeat.second;
  // The resources follow the table of contents record: 12 bytes of header,
  // the entry count, 16 bytes an entry (no record at all without entries).
  uint32_t position = static_cast<uint32_t>(head.size()) + (entryCount > 0 ? 16 + 16 * entryCount : 0);
  std::vector<TocEntry> entries;
  for (size_t r = 0; r < resources_.size(); ++r) {
    const ObjectSpec& resource = resources_[r];
    entries.push_back({OptionalRef(*this, resource.name), OptionalRef(*this, resource.owner), Intern(resource.type),
                       position});
    position += static_cast<uint32_t>(records[r].size());
  }
  for (const auto& repeat : repeats_) {
    // Copies point at the same position as the original, and they are appended after all regular
    // entries.
    const TocEntry entry = entries[repeat.first];
    for (uint32_t copy = 0; copy < repeat.second; ++copy) entries.push_back(entry);
  }
  Bytes out = head;
  if (!entries.empty()) {
    Bytes toc = TableOfContents(entries);
    out.insert(out.end(), toc.begin(), toc.end());
  }
  for (const Bytes& record : records) out.insert(out.end(), record.begin(), record.end());
  return out;
}
