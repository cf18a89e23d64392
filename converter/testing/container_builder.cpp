/*
 * Serializes a big-endian test container from three parts: a string pool, a table of contents when
 * there are resources, and the resources' records. ContainerBuilder interns each string once and
 * hands out its index. DataWriter payloads and record headers refer to strings by that index, and
 * an optional name is stored as index + 1 so that 0 means none. Build interns every string before
 * writing the pool, because the pool is written before everything that refers to it.
 */
#include "container_builder.h"

#include <cstring>

namespace ORVA {
namespace testing {

namespace {

// Writes the most significant byte first: 0x01020304 becomes 01 02 03 04.
void PutU32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Counts the 12-byte header, the payload and every descendant. A leaf with 8 data bytes gives 20;
// a parent with that leaf and 4 bytes of its own gives 36.
uint32_t RecordSize(const ObjectSpec& object) {
  uint32_t size = 12 + static_cast<uint32_t>(object.data.size());
  for (const ObjectSpec& child : object.children) size += RecordSize(child);
  return size;
}

void EmitRecord(ContainerBuilder& pool, const ObjectSpec& object, Bytes& out) {
  PutU32(out, pool.Intern(object.type));
  // The size field leaves out this record's own header but includes its children.
  PutU32(out, RecordSize(object) - 12);
  // A leaf stores 0 here. A parent stores its payload length, which marks where its first child
  // starts after the header.
  PutU32(out, object.children.empty() ? 0 : static_cast<uint32_t>(object.data.size()));
  out.insert(out.end(), object.data.begin(), object.data.end());
  for (const ObjectSpec& child : object.children) EmitRecord(pool, child, out);
}

// Walks the tree in the same way as EmitRecord, so every type name is pooled before Build writes
// the pool.
void InternTypes(ContainerBuilder& pool, const ObjectSpec& object) {
  pool.Intern(object.type);
  for (const ObjectSpec& child : object.children) InternTypes(pool, child);
}

uint32_t OptionalRef(ContainerBuilder& pool, const std::optional<std::string>& text) {
  // Absent text gives 0 and pool index i gives i + 1, so the first pooled string is referenced as
  // 1.
  return text ? pool.Intern(*text) + 1 : 0;
}

}  // namespace

DataWriter& DataWriter::U32(uint32_t v) {
  PutU32(bytes_, v);
  return *this;
}

DataWriter& DataWriter::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  bytes_.push_back(static_cast<uint8_t>(v));
  return *this;
}

DataWriter& DataWriter::F32(float v) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the value, so NaN, infinities and signed zeros
  // pass through unchanged.
  std::memcpy(&bits, &v, sizeof bits);
  return U32(bits);
}

DataWriter& DataWriter::Ref(const std::optional<std::string>& text) { return U32(OptionalRef(*pool_, text)); }

// Pins these names to indices 0 and 1; Build writes 0 as the table's type without looking it up.
ContainerBuilder::ContainerBuilder() {
  Intern("TableOfContents");
  Intern("Hints");
}

// A linear search, so a repeated string returns its first index and each text appears once in the
// pool.
uint32_t ContainerBuilder::Intern(const std::string& text) {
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
  static const char kMagic[] = "OXPMedia";
  // Takes eight bytes of the literal, leaving out its terminating NUL.
  Bytes out(kMagic, kMagic + 8);
  PutU32(out, 1);
  uint32_t characters = 0;
  for (const std::string& s : strings_) characters += static_cast<uint32_t>(s.size());
  PutU32(out, characters);
  PutU32(out, static_cast<uint32_t>(strings_.size()));
  for (const std::string& s : strings_) out.insert(out.end(), s.begin(), s.end());
  // Writes each string's length and its start within the joined text. With only the two built-in
  // names pooled, a third string would start at 15 + 5 = 20.
  uint32_t offset = 0;
  for (const std::string& s : strings_) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    PutU32(out, offset);
    offset += static_cast<uint32_t>(s.size());
  }
  uint32_t entries = static_cast<uint32_t>(resources_.size());
  // Each repeat adds that many extra table entries for one resource.
  for (const auto& repeat : repeats_) entries += repeat.second;
  if (entries > 0) {
    PutU32(out, 0);  // "TableOfContents"
    // The size after the header is the 4-byte count plus 16 bytes per entry, so two entries give
    // 36.
    PutU32(out, 16 * entries + 4);
    PutU32(out, 0);
    PutU32(out, entries);
    // This is the absolute offset of the first record, just past the entries still to be written.
    // Each later record starts RecordSize bytes after the one before it.
    uint32_t position = static_cast<uint32_t>(out.size()) + 16 * entries;
    std::vector<uint32_t> positions;
    for (const ObjectSpec& resource : resources_) {
      PutU32(out, OptionalRef(*this, resource.name));
      PutU32(out, OptionalRef(*this, resource.owner));
      PutU32(out, Intern(resource.type));
      PutU32(out, position);
      positions.push_back(position);
      position += RecordSize(resource);
    }
    // Repeated entries reuse the position of their resource's record, so several entries point at
    // one record.
    for (const auto& repeat : repeats_) {
      const ObjectSpec& resource = resources_[repeat.first];
      for (uint32_t copy = 0; copy < repeat.second; ++copy) {
        PutU32(out, OptionalRef(*this, resource.name));
        PutU32(out, OptionalRef(*this, resource.owner));
        PutU32(out, Intern(resource.type));
        PutU32(out, positions[repeat.first]);
      }
    }
  }
  // Records are written in the same order as the positions computed above.
  for (const ObjectSpec& resource : resources_) EmitRecord(*this, resource, out);
  return out;
}

}  // namespace testing
}  // namespace ORVA
