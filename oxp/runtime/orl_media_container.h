// Reading an OXPMedia container held whole in memory. orlMediaContainer is a
// view over the caller's block (which must outlive it and everything made from
// it): it checks the file head and the string table, resolves string
// references, and finds resources through the table of contents or by walking
// the top-level records. A record is handed out as an orlResourceCursor; its
// ParseHeader gives a reader over the record's data and opens its children.
// Every lookup walks from the start; nothing is indexed or copied.
//
// Untrusted input: every count, index, length and position is checked against
// what remains before use. Failures throw orlMalformedDataException (bad
// magic, version, string table entry, record length, string index) or
// orlMemReaderOutOfBoundsException (reads, skips or positions past a range),
// each with the byte offset of the field at fault, the record it belongs to
// and the reason in words. A record's data reader carries the record
// (orlRecordScope), so the failures of whoever reads it name it too.
#pragma once
#include <cstdint>

#include "orl_exceptions.h"
#include "orl_mem_reader.h"
#include "orl_string.h"
#include "orl_string_ref.h"

namespace OXP {

class orlMediaContainer;
class orlResourceIterator;

// Designates one record of a container; the empty cursor designates none.
class orlResourceCursor {
 public:
  orlResourceCursor() = default;
  // `name` is the table of contents name the record was found by, if any;
  // failures inside the record name it.
  orlResourceCursor(orlMediaContainer* container, const orlMemReader& header, orlStringRef name = orlStringRef())
      : container_(container), header_(header), name_(name) {}

  bool IsFound() const { return container_ != nullptr; }
  // Reads the 12-byte header: fills TypeName, TotalSize and the child range
  // and answers a reader over the record's own data.
  orlMemReader ParseHeader();
  const orlStringRef& TypeName() const { return type_; }
  uint32_t TotalSize() const { return totalSize_; }
  orlMediaContainer* Container() const { return container_; }
  const orlMemReader& Header() const { return header_; }
  const orlMemReader& Children() const { return children_; }

  // Child operations, meaningful after ParseHeader. Visit receives the absent
  // name reference for children. ForEachChild answers true when it walked
  // every child.
  bool ForEachChild(const orlString& typeName, orlResourceIterator& iterator);
  orlResourceCursor FindChild(const orlString& typeName);
  uint32_t CountChildren(const orlString& typeName);

 private:
  orlMediaContainer* container_ = nullptr;
  orlMemReader header_;
  orlStringRef name_;
  orlStringRef type_;
  orlMemReader children_;
  uint32_t totalSize_ = 0;
};

// Called once per matching resource; name is the table of contents entry's
// name (absent for children). The cursor's header is not yet parsed.
class orlResourceIterator {
 public:
  virtual void Visit(orlMediaContainer& container, orlStringRef name, orlResourceCursor cursor) = 0;

 protected:
  ~orlResourceIterator() = default;
};

// Called once per table of contents entry by ForEachEntry, with the entry's
// name, owner (the absent reference for none) and type; the cursor's header
// is not yet parsed.
class orlEntryIterator {
 public:
  virtual void Visit(orlMediaContainer& container, orlStringRef name, orlStringRef owner, orlStringRef type,
                     orlResourceCursor cursor) = 0;

 protected:
  ~orlEntryIterator() = default;
};

class orlResourceCounter : public orlResourceIterator {
 public:
  void Visit(orlMediaContainer& container, orlStringRef name, orlResourceCursor cursor) override;
  uint32_t Count() const { return count_; }

 private:
  uint32_t count_ = 0;
};

class orlMediaContainer {
 public:
  orlMediaContainer() = default;
  // Readers of the container point back at it, so it stays where it was opened.
  orlMediaContainer(const orlMediaContainer&) = delete;
  orlMediaContainer& operator=(const orlMediaContainer&) = delete;

  // Parses the file head from a reader over the whole block; throws on bad data.
  void Open(const orlMemReader& block);

  uint32_t StringCount() const { return stringCount_; }
  // The string at index; the index must be below StringCount() (a larger one
  // throws orlMemReaderOutOfBoundsException rather than reading outside).
  orlStringRef StringRefAt(uint32_t index) const;

  // The first top-level record of that type in file order, or the empty
  // cursor. The cursor carries the name of the table of contents entry that
  // points at the record, if any, for the failures inside it.
  orlResourceCursor FindFirstRecord(const orlString& typeName);
  // The table of contents entry with that name (not owner) and type; an empty
  // name gives FindFirstRecord. The empty cursor when none matches.
  orlResourceCursor FindResource(const orlString& typeName, const orlString& resourceName);
  // Visits every table of contents entry of that type; a non-empty owner
  // filter keeps only entries whose owner equals it.
  void ForEachResource(const orlString& typeName, const orlString& ownerFilter,
                       orlResourceIterator& iterator);
  uint32_t CountResources(const orlString& typeName, const orlString& ownerFilter);
  // Visits every table of contents entry in order; none without a table of
  // contents. For lookups that tell an absent or empty owner from any owner.
  void ForEachEntry(orlEntryIterator& iterator);
  uint32_t CountResources(const orlString& typeName);
  // The name of the first table of contents entry that points at position
  // (a record header's offset); absent when none does or the table cannot be
  // read. For messages: it never throws.
  orlStringRef TableNameOf(uint32_t position);

  const orlMemReader& Records() const { return records_; }
  const orlMemReader& Whole() const { return whole_; }

 private:
  // The reader over the table of contents data, positioned after E, and E;
  // false when the container has no table of contents.
  bool OpenTableOfContents(orlMemReader* entries, uint32_t* entryCount);
  // The record at position; `entry` is the table of contents entry that
  // gave the position (for the failure when it lies outside the file).
  orlResourceCursor CursorAt(uint32_t position, orlStringRef name, uint32_t entry, const om::Where& where);

  const char* characters_ = nullptr;
  uint32_t characterCount_ = 0;
  uint32_t stringCount_ = 0;
  orlMemReader stringTable_;
  orlMemReader records_;
  orlMemReader whole_;
  bool naming_ = false;  // TableNameOf is running
};

}  // namespace OXP
