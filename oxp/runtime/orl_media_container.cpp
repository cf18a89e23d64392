/*
 * Parses and walks an OXPMedia container held in memory. Open checks the head (magic, version,
 * character pool, string table) and keeps three readers: the string table, the records after it,
 * and the whole block. Every later lookup copies one of these readers and walks it from the start.
 * Resources are reached in two ways: through the first table of contents record, whose entries
 * give a name, owner, type and file position that CursorAt turns into a cursor, or by WalkRecords
 * stepping over top-level records by their total size. ParseHeader splits a record into its own
 * data and its children. TableNameOf recovers a record's table name for failure messages, and
 * naming_ stops it from running inside itself.
 */
#include "orl_media_container.h"

#include <cstring>

#include "container_format.h"

namespace OXP {

namespace {

// A failure position for code that has no reader at hand: the file offset and, optionally, the
// record text.
om::Where At(uint32_t offset, const char* record = "") {
  om::Where where;
  where.offset = offset;
  where.record = record;
  return where;
}

std::string Number(uint64_t value) { return std::to_string(value); }

}  // namespace

void orlMediaContainer::Open(const orlMemReader& block) {
  // The block is copied so the reader can carry this container, which lets string references
  // resolve in every reader derived from it; whole keeps offset 0 for CursorAt.
  orlMemReader reader = block;
  reader.SetContainer(this);
  orlMemReader whole = reader;

  char magic[kContainerMagicSize];
  reader.ReadBytes(magic, kContainerMagicSize);
  if (std::memcmp(magic, kContainerMagic, kContainerMagicSize) != 0)
    throw orlMalformedDataException(At(0), "the file does not start with the container id OXPMedia");
  const uint32_t version = reader.ReadUInt32();
  if (version != kContainerVersion)
    throw orlMalformedDataException(At(kContainerMagicSize), "version " + Number(version) + ", expected " +
                                                                 Number(kContainerVersion));

  // Each count's offset is taken before the count is read, so a count that does not fit names its
  // own field.
  const uint32_t characterCountOffset = reader.Offset();
  const uint32_t characterCount = reader.ReadUInt32();
  const uint32_t stringCountOffset = reader.Offset();
  const uint32_t stringCount = reader.ReadUInt32();
  // The pool starts here; the pointer is kept only after RequireRecords has shown that
  // characterCount bytes follow.
  const char* characters = reinterpret_cast<const char*>(reader.Position());
  reader.RequireRecords(characterCount, 1, "characters", At(characterCountOffset));
  reader.Skip(characterCount);

  // 8·N is formed in 64 bits and compared with what remains before Limit.
  reader.RequireRecords(stringCount, kContainerStringEntrySize, "string table entries", At(stringCountOffset));
  orlMemReader stringTable = reader;
  // This cannot wrap, because RequireRecords has just shown that stringCount times the entry size
  // fits in the 32-bit remaining count.
  stringTable.Limit(stringCount * kContainerStringEntrySize);
  // The entries are read through reader, not stringTable, so the loop leaves reader just past the
  // table, where the records begin.
  for (uint32_t i = 0; i < stringCount; ++i) {
    const uint32_t entryOffset = reader.Offset();
    uint32_t length = reader.ReadUInt32();
    uint32_t offset = reader.ReadUInt32();
    // Written so that no sum can overflow: with 100 characters, offset 90 and length 20, 100 - 90
    // = 10 < 20 and the entry fails; offset 100 with length 0 is an empty string at the end and
    // passes.
    if (offset > characterCount || characterCount - offset < length)
      throw orlMalformedDataException(At(entryOffset, "string table"),
                                      "string " + Number(i) + ": length " + Number(length) + " at offset " +
                                          Number(offset) + " runs past the " + Number(characterCount) +
                                          " characters of the pool");
  }

  // Only a fully checked head becomes the container's state.
  characters_ = characters;
  characterCount_ = characterCount;
  stringCount_ = stringCount;
  stringTable_ = stringTable;
  records_ = reader;
  whole_ = whole;
}

orlStringRef orlMediaContainer::StringRefAt(uint32_t index) const {
  orlMemReader entry = stringTable_;
  // Formed in 64 bits so a huge index cannot wrap to a small skip. An index equal to the count
  // passes this test (skip equals remaining), but the first ReadUInt32 then throws.
  uint64_t skip = static_cast<uint64_t>(index) * kContainerStringEntrySize;
  if (skip > entry.Remaining())
    throw orlMemReaderOutOfBoundsException(entry.Here(), "string index " + Number(index) + " is not below the " +
                                                             Number(stringCount_) + " strings");
  entry.Skip(static_cast<uint32_t>(skip));
  orlStringRef ref;
  ref.length = entry.ReadUInt32();
  // Open has shown that every entry's offset plus its length lies within the pool, so the
  // reference stays inside it.
  ref.pointer = characters_ + entry.ReadUInt32();
  return ref;
}

orlResourceCursor orlMediaContainer::CursorAt(uint32_t position, orlStringRef name, uint32_t entry,
                                              const om::Where& where) {
  // Positions are file offsets, so the record is found from the whole block, not from records_. A
  // position equal to the file size passes here and fails later in ParseHeader.
  orlMemReader header = whole_;
  if (position > header.Remaining())
    throw orlMemReaderOutOfBoundsException(where, "entry " + Number(entry) + ": position " + Number(position) +
                                                      " lies past " + header.EndText());
  header.Skip(position);
  return orlResourceCursor(this, header, name);
}

namespace {

// Walks the complete records of range in order and calls onMatch with a fresh,
// unparsed cursor for each record of that type; onMatch answers false to stop.
// Each step advances by the record's checked total size (at least 12 bytes),
// so the walk always ends.
template <typename OnMatch>
bool WalkRecords(orlMediaContainer* container, orlMemReader range, const orlString& typeName,
                 OnMatch onMatch) {
  while (!range.IsEmpty()) {
    orlResourceCursor cursor(container, range);
    cursor.ParseHeader();
    // The match gets a fresh cursor over the same range rather than the parsed one, so visitors
    // receive an unparsed header.
    if (typeName.Equals(cursor.TypeName()) && !onMatch(orlResourceCursor(container, range))) return false;
    range.Skip(cursor.TotalSize());
  }
  return true;
}

// The first record of the type in the range; a cursor that is not found when
// there is none.
orlResourceCursor FirstRecord(orlMediaContainer* container, orlMemReader range, const orlString& typeName) {
  orlResourceCursor found;
  // Answering false stops the walk at the first match.
  WalkRecords(container, range, typeName, [&found](const orlResourceCursor& cursor) {
    found = cursor;
    return false;
  });
  return found;
}

}  // namespace

orlResourceCursor orlMediaContainer::FindFirstRecord(const orlString& typeName) {
  const orlResourceCursor found = FirstRecord(this, records_, typeName);
  if (!found.IsFound()) return found;
  // FirstRecord gives an unnamed cursor; it is rebuilt with the table name so that failures inside
  // the record name it.
  return orlResourceCursor(this, found.Header(), TableNameOf(found.Header().Offset()));
}

orlStringRef orlMediaContainer::TableNameOf(uint32_t position) {
  // Only messages use the name, so a table that cannot be read leaves the
  // record unnamed rather than failing the lookup. A record before the table
  // that breaks while the table is looked for asks again: it stays unnamed.
  if (naming_) return orlStringRef();
  naming_ = true;
  // Done resets naming_ on every way out, including the returns inside the try and the caught
  // exception.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{naming_};
  try {
    // FirstRecord is used rather than FindFirstRecord, which would call TableNameOf again.
    orlResourceCursor toc = FirstRecord(this, records_, kTableOfContentsType);
    if (!toc.IsFound()) return orlStringRef();
    orlMemReader entries = toc.ParseHeader();
    const uint32_t count = entries.ReadUInt32();
    // Each entry read below takes 16 bytes (name, owner, type, position); a count the data cannot
    // hold ends the lookup unnamed instead of throwing.
    if (count > entries.Remaining() / kTocEntrySize) return orlStringRef();
    for (uint32_t i = 0; i < count; ++i) {
      const orlStringRef name = entries.ReadOptionalStringRef();
      entries.Skip(8);  // owner, type
      // The first entry that points at the position wins.
      if (entries.ReadUInt32() == position) return name;
    }
  } catch (const orlException&) {
  }
  return orlStringRef();
}

bool orlMediaContainer::OpenTableOfContents(orlMemReader* entries, uint32_t* entryCount) {
  // The first table of contents record in file order is the one used; later ones are never
  // consulted.
  orlResourceCursor toc = FindFirstRecord(kTableOfContentsType);
  if (!toc.IsFound()) return false;
  orlMemReader data = toc.ParseHeader();
  const om::Where countAt = data.Here();
  uint32_t count = data.ReadUInt32();
  // The count is checked against the entry bytes present before any entry is
  // used, so a short table fails without visiting a partial list.
  data.RequireRecords(count, kTocEntrySize, "entries", countAt);
  *entries = data;
  *entryCount = count;
  return true;
}

void orlMediaContainer::ForEachResource(const orlString& typeName, const orlString& ownerFilter,
                                        orlResourceIterator& iterator) {
  orlMemReader entries;
  uint32_t entryCount = 0;
  if (!OpenTableOfContents(&entries, &entryCount)) return;
  // An empty filter keeps every owner, including absent ones; a non-empty filter also drops
  // entries that have no owner.
  bool filtered = !ownerFilter.IsEmpty();
  for (uint32_t i = 0; i < entryCount; ++i) {
    orlStringRef name = entries.ReadOptionalStringRef();
    orlStringRef owner = entries.ReadOptionalStringRef();
    if (filtered && (owner.IsAbsent() || !ownerFilter.Equals(owner))) {
      // Skips the type and position of a dropped entry.
      entries.Skip(8);
      continue;
    }
    orlStringRef type = entries.ReadStringRef();
    const om::Where positionAt = entries.Here();
    uint32_t position = entries.ReadUInt32();
    // The position is checked only for entries of the wanted type, so a bad position in some other
    // entry does not stop the walk.
    if (typeName.Equals(type)) iterator.Visit(*this, name, CursorAt(position, name, i, positionAt));
  }
}

void orlMediaContainer::ForEachEntry(orlEntryIterator& iterator) {
  orlMemReader entries;
  uint32_t entryCount = 0;
  if (!OpenTableOfContents(&entries, &entryCount)) return;
  for (uint32_t i = 0; i < entryCount; ++i) {
    orlStringRef name = entries.ReadOptionalStringRef();
    orlStringRef owner = entries.ReadOptionalStringRef();
    orlStringRef type = entries.ReadStringRef();
    const om::Where positionAt = entries.Here();
    // Unlike ForEachResource, every entry's position goes to CursorAt, so any entry pointing
    // outside the file ends the walk with an exception.
    uint32_t position = entries.ReadUInt32();
    iterator.Visit(*this, name, owner, type, CursorAt(position, name, i, positionAt));
  }
}

uint32_t orlMediaContainer::CountResources(const orlString& typeName, const orlString& ownerFilter) {
  orlResourceCounter counter;
  ForEachResource(typeName, ownerFilter, counter);
  return counter.Count();
}

uint32_t orlMediaContainer::CountResources(const orlString& typeName) {
  return CountResources(typeName, orlString());
}

orlResourceCursor orlMediaContainer::FindResource(const orlString& typeName, const orlString& resourceName) {
  // An empty name searches the records directly, without the table of contents.
  if (resourceName.IsEmpty()) return FindFirstRecord(typeName);
  orlMemReader entries;
  uint32_t entryCount = 0;
  if (!OpenTableOfContents(&entries, &entryCount)) return orlResourceCursor();
  for (uint32_t i = 0; i < entryCount; ++i) {
    orlStringRef name = entries.ReadOptionalStringRef();
    if (!resourceName.Equals(name)) {
      // Skips owner, type and position: each entry is four 4-byte fields.
      entries.Skip(12);
      continue;
    }
    entries.Skip(4);  // owner
    orlStringRef type = entries.ReadStringRef();
    const om::Where positionAt = entries.Here();
    // The first entry that matches both name and type wins; a same-named entry of another type is
    // passed over.
    if (typeName.Equals(type)) return CursorAt(entries.ReadUInt32(), name, i, positionAt);
    entries.Skip(4);
  }
  return orlResourceCursor();
}

orlMemReader orlResourceCursor::ParseHeader() {
  orlMemReader data = header_;
  // The header is 12 bytes: a type string reference, the data length, then the child offset.
  type_ = data.ReadStringRef();
  const uint32_t lengthOffset = data.Offset();
  uint32_t length = data.ReadUInt32();
  uint32_t childOffset = data.ReadUInt32();
  orlRecordScope scope;
  scope.present = true;
  scope.type = type_;
  scope.name = name_;
  scope.dataSize = length;
  // Comparing length with what follows the header keeps a record from reaching beyond the range it
  // was found in.
  if (data.Remaining() < length) {
    // A top-level record found by walking is named after its table of
    // contents entry, if it has one.
    if (container_ && scope.name.IsAbsent() && !header_.Scope().present)
      scope.name = container_->TableNameOf(header_.Offset());
    throw orlMalformedDataException(At(lengthOffset, RecordText(scope).c_str()),
                                    "data length " + Number(length) + " runs past the " +
                                        Number(data.Remaining()) + " bytes that follow the header");
  }
  // childOffset may equal length; the children range is then empty but still set.
  if (childOffset > length)
    throw orlMemReaderOutOfBoundsException(At(lengthOffset + 4, RecordText(scope).c_str()),
                                    "child offset " + Number(childOffset) + " lies past the data length " +
                                        Number(length));
  totalSize_ = length + kRecordHeaderSize;  // cannot wrap: length <= remaining - 12 of a 32-bit range
  data.Limit(length);
  data.SetScope(scope);
  // With length 160 and child offset 40, the data is the first 40 bytes, the children the next
  // 120, and TotalSize is 172; the data's scope then reports 40 as its size.
  if (childOffset != 0) {
    // children_ keeps this record's scope, so failures in a child name this record, and a child's
    // ParseHeader never asks for a table name.
    children_ = data;
    children_.Skip(childOffset);
    data.Limit(childOffset);
    scope.dataSize = childOffset;
    data.SetScope(scope);
  } else {
    // With no children, this is an empty reader that still carries the container, so walking it
    // visits nothing.
    children_ = orlMemReader();
    children_.SetContainer(container_);
  }
  return data;
}

bool orlResourceCursor::ForEachChild(const orlString& typeName, orlResourceIterator& iterator) {
  orlMediaContainer* container = container_;
  return WalkRecords(container_, children_, typeName, [&](const orlResourceCursor& cursor) {
    iterator.Visit(*container, orlStringRef(), cursor);
    return true;
  });
}

orlResourceCursor orlResourceCursor::FindChild(const orlString& typeName) {
  return FirstRecord(container_, children_, typeName);
}

uint32_t orlResourceCursor::CountChildren(const orlString& typeName) {
  orlResourceCounter counter;
  ForEachChild(typeName, counter);
  return counter.Count();
}

void orlResourceCounter::Visit(orlMediaContainer&, orlStringRef, orlResourceCursor) { ++count_; }

orlStringRef orlMemReader::ReadStringRef() {
  if (!container_) throw orlMalformedDataException(Here(), "a string reference outside a container");
  // Read on a copy so that a bad index leaves the reader where it was, as a failed Take does.
  orlMemReader copy = *this;
  uint32_t index = copy.ReadUInt32();
  if (index >= container_->StringCount())
    throw orlMalformedDataException(Here(), "string index " + Number(index) + " is not below the " +
                                                Number(container_->StringCount()) + " strings");
  *this = copy;
  return container_->StringRefAt(index);
}

orlStringRef orlMemReader::ReadOptionalStringRef() {
  if (!container_) throw orlMalformedDataException(Here(), "a string reference outside a container");
  orlMemReader copy = *this;
  uint32_t value = copy.ReadUInt32();
  // A value of 0 short-circuits before value - 1 could wrap. With 5 strings, a value of 5 names
  // index 4 and a value of 6 fails.
  if (value != 0 && value - 1 >= container_->StringCount())
    throw orlMalformedDataException(Here(), "string reference " + Number(value) + " is above the " +
                                                Number(container_->StringCount()) + " strings");
  *this = copy;
  return value == 0 ? orlStringRef() : container_->StringRefAt(value - 1);
}

orlString orlMemReader::ReadOptionalString() {
  // Taken before the read so that a failure points at the reference, not past it.
  const om::Where at = Here();
  const orlStringRef ref = ReadOptionalStringRef();
  if (ref.length > kStringLengthLimit)
    throw orlStringOverflowException(at, "string of " + Number(ref.length) + " characters is longer than the " +
                                             Number(kStringLengthLimit) + " a name may have");
  return orlString(ref);
}

}  // namespace OXP
