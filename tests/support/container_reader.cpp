/*
 * Parses a whole OXPMedia container into a ContainerView: the header and string table first, then
 * every top-level record in file order through ReadRecord, which recurses into children.
 * FileCursor and DataReader throw std::runtime_error on any overrun or bad index, and
 * ReadContainer turns the first such throw into false plus its message. The table of contents is
 * remembered by record header position, so it names only resources and hint groups that come after
 * it in the file.
 */
#include "container_reader.h"

#include <cstring>
#include <stdexcept>

namespace {

// Bounds-checked big-endian reads over the whole file; throw on overrun.
struct FileCursor {
  const Bytes& bytes;
  size_t position;
  uint32_t U32() {
    // Comparing position against the size first keeps the subtraction from wrapping when a length
    // has pushed the cursor past the end.
    if (position > bytes.size() || bytes.size() - position < 4) throw std::runtime_error("read past the end");
    uint32_t v = GetU32BE(bytes, position);
    position += 4;
    return v;
  }
};

std::string StringAt(const ContainerView& view, uint32_t index) {
  if (index >= view.strings.size()) throw std::runtime_error("bad string index");
  return view.strings[index];
}

std::string OptionalStringAt(const ContainerView& view, uint32_t ref) {
  // A reference of 0 means none; any other value is one past the string index, so ref 3 reads
  // strings[2].
  return ref == 0 ? std::string(kNoName) : StringAt(view, ref - 1);
}

// Deeper nesting than any resource has is refused rather than recursed into.
constexpr int kMaxDepth = 64;

// Reads one record and, recursively, its children at cursor.position.
ContainerRecord ReadRecord(const ContainerView& view, FileCursor* cursor, int depth = 0) {
  if (depth > kMaxDepth) throw std::runtime_error("records nested too deep");
  ContainerRecord record;
  record.position = static_cast<uint32_t>(cursor->position);
  record.type = StringAt(view, cursor->U32());
  uint32_t length = cursor->U32();
  uint32_t childOffset = cursor->U32();
  size_t start = cursor->position;
  // The header is 12 bytes: type index, length L and child offset C. L counts the bytes after the
  // header and must fit in what is left of the file.
  if (length > cursor->bytes.size() - start) throw std::runtime_error("record past the end");
  // With C nonzero the data is only the first C bytes and child records fill the rest; with C zero
  // all L bytes are data. Example: L = 40, C = 8 gives 8 data bytes and 32 bytes of children.
  size_t dataSize = childOffset != 0 ? childOffset : length;
  if (dataSize > length) throw std::runtime_error("child offset past the record");
  record.data.assign(cursor->bytes.begin() + start, cursor->bytes.begin() + start + dataSize);
  cursor->position = start + dataSize;
  while (cursor->position < start + length) record.children.push_back(ReadRecord(view, cursor, depth + 1));
  // Children must end exactly at start + L; a last child reaching past it means the sizes
  // disagree.
  if (cursor->position != start + length) throw std::runtime_error("children overrun their record");
  return record;
}

}  // namespace

bool ReadContainer(const Bytes& file, ContainerView* view, std::string* error) {
  try {
    *view = ContainerView();
    // The 20 bytes are the 8-byte magic plus the version, character count and string count words.
    if (file.size() < 20 || std::memcmp(file.data(), "OXPMedia", 8) != 0) throw std::runtime_error("bad magic");
    FileCursor cursor{file, 8};
    if (cursor.U32() != 1) throw std::runtime_error("bad version");
    uint32_t characters = cursor.U32();
    uint32_t count = cursor.U32();
    size_t charStart = cursor.position;
    if (characters > file.size() - charStart) throw std::runtime_error("characters past the end");
    cursor.position += characters;
    view->stringTablePosition = static_cast<uint32_t>(cursor.position);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t length = cursor.U32();
      uint32_t offset = cursor.U32();
      // Each (length, offset) pair must lie inside the character block; testing offset first keeps
      // the subtraction from wrapping.
      if (offset > characters || length > characters - offset) throw std::runtime_error("bad string entry");
      view->strings.emplace_back(reinterpret_cast<const char*>(file.data() + charStart + offset), length);
    }

    struct TocEntry {
      std::string name, owner;
    };
    std::map<size_t, TocEntry> toc;  // header position -> names
    while (cursor.position < file.size()) {
      size_t headerPosition = cursor.position;
      ContainerRecord record = ReadRecord(*view, &cursor);
      if (record.type == "TableOfContents") {
        view->tableOfContentsPosition = static_cast<uint32_t>(headerPosition);
        DataReader reader(*view, record.data);
        uint32_t entries = reader.U32();
        for (uint32_t e = 0; e < entries; ++e) {
          TocEntry entry{OptionalStringAt(*view, reader.U32()), OptionalStringAt(*view, reader.U32())};
          reader.U32();  // type
          // The type word is read only to step over it; the entry is keyed by its record's header
          // position, and a later entry for the same position replaces an earlier one.
          toc[reader.U32()] = entry;
        }
      } else if (record.type == "Hints") {
        std::string key = kNoName;
        // A hint group takes the name of the table entry that lists the hints record's own
        // position, else kNoName; equal (key, type, element) triples add their counts.
        for (const auto& [position, entry] : toc) {
          if (position == headerPosition) key = entry.name;
        }
        DataReader reader(*view, record.data);
        uint32_t pairs = reader.U32();
        for (uint32_t p = 0; p < pairs; ++p) {
          std::string type = StringAt(*view, reader.U32());
          std::string element = StringAt(*view, reader.U32());
          view->hints[{key, type, element}] += reader.I32();
        }
      } else {
        // Only a table of contents read earlier in the file can name this record; otherwise name
        // and owner stay kNoName.
        auto found = toc.find(headerPosition);
        if (found != toc.end()) {
          record.name = found->second.name;
          record.owner = found->second.owner;
        }
        view->resources.push_back(record);
      }
    }
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

uint32_t DataReader::U32() {
  if (data_.size() - position_ < 4) throw std::runtime_error("data read past the end");
  uint32_t v = GetU32BE(data_, position_);
  position_ += 4;
  return v;
}

float DataReader::F32() {
  uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string DataReader::OptionalString() { return OptionalStringAt(view_, U32()); }

const ContainerRecord* FirstOfType(const std::vector<ContainerRecord>& records, const std::string& type) {
  for (const ContainerRecord& record : records) {
    if (record.type == type) return &record;
  }
  return nullptr;
}
