#include "orl_media_container.h"

#include <cstring>

#include "container_format.h"

namespace OXP {

void orlMediaContainer::Open(const orlMemReader& block) {
  orlMemReader reader = block;
  reader.SetContainer(this);
  orlMemReader whole = reader;

  char magic[kContainerMagicSize];
  reader.ReadBytes(magic, kContainerMagicSize);
  if (std::memcmp(magic, kContainerMagic, kContainerMagicSize) != 0) throw orlMalformedDataException();
  if (reader.ReadUInt32() != kContainerVersion) throw orlMalformedDataException();

  uint32_t characterCount = reader.ReadUInt32();
  uint32_t stringCount = reader.ReadUInt32();
  const char* characters = reinterpret_cast<const char*>(reader.Position());
  reader.Skip(characterCount);

  // 8·N is formed in 64 bits and compared with what remains before Limit.
  uint64_t tableSize = static_cast<uint64_t>(stringCount) * kContainerStringEntrySize;
  if (tableSize > reader.Remaining()) throw orlMemReaderOutOfBoundsException();
  orlMemReader stringTable = reader;
  stringTable.Limit(static_cast<uint32_t>(tableSize));
  for (uint32_t i = 0; i < stringCount; ++i) {
    uint32_t length = reader.ReadUInt32();
    uint32_t offset = reader.ReadUInt32();
    if (offset > characterCount || characterCount - offset < length) throw orlMalformedDataException();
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
  uint64_t skip = static_cast<uint64_t>(index) * kContainerStringEntrySize;
  if (skip > entry.Remaining()) throw orlMemReaderOutOfBoundsException();
  entry.Skip(static_cast<uint32_t>(skip));
  orlStringRef ref;
  ref.length = entry.ReadUInt32();
  ref.pointer = characters_ + entry.ReadUInt32();
  return ref;
}

orlResourceCursor orlMediaContainer::CursorAt(uint32_t position) {
  orlMemReader header = whole_;
  header.Skip(position);
  return orlResourceCursor(this, header);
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
    if (typeName.Equals(cursor.TypeName()) && !onMatch(orlResourceCursor(container, range))) return false;
    range.Skip(cursor.TotalSize());
  }
  return true;
}

// The first record of the type in the range; a cursor that is not found when
// there is none.
orlResourceCursor FirstRecord(orlMediaContainer* container, orlMemReader range, const orlString& typeName) {
  orlResourceCursor found;
  WalkRecords(container, range, typeName, [&found](const orlResourceCursor& cursor) {
    found = cursor;
    return false;
  });
  return found;
}

}  // namespace

orlResourceCursor orlMediaContainer::FindFirstRecord(const orlString& typeName) {
  return FirstRecord(this, records_, typeName);
}

bool orlMediaContainer::OpenTableOfContents(orlMemReader* entries, uint32_t* entryCount) {
  orlResourceCursor toc = FindFirstRecord(kTableOfContentsType);
  if (!toc.IsFound()) return false;
  orlMemReader data = toc.ParseHeader();
  uint32_t count = data.ReadUInt32();
  // The count is checked against the entry bytes present before any entry is
  // used, so a short table fails without visiting a partial list.
  if (count > data.Remaining() / kTocEntrySize) throw orlMemReaderOutOfBoundsException();
  *entries = data;
  *entryCount = count;
  return true;
}

void orlMediaContainer::ForEachResource(const orlString& typeName, const orlString& ownerFilter,
                                        orlResourceIterator& iterator) {
  orlMemReader entries;
  uint32_t entryCount = 0;
  if (!OpenTableOfContents(&entries, &entryCount)) return;
  bool filtered = !ownerFilter.IsEmpty();
  for (uint32_t i = 0; i < entryCount; ++i) {
    orlStringRef name = entries.ReadOptionalStringRef();
    orlStringRef owner = entries.ReadOptionalStringRef();
    if (filtered && (owner.IsAbsent() || !ownerFilter.Equals(owner))) {
      entries.Skip(8);
      continue;
    }
    orlStringRef type = entries.ReadStringRef();
    uint32_t position = entries.ReadUInt32();
    if (typeName.Equals(type)) iterator.Visit(*this, name, CursorAt(position));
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
    uint32_t position = entries.ReadUInt32();
    iterator.Visit(*this, name, owner, type, CursorAt(position));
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
  if (resourceName.IsEmpty()) return FindFirstRecord(typeName);
  orlMemReader entries;
  uint32_t entryCount = 0;
  if (!OpenTableOfContents(&entries, &entryCount)) return orlResourceCursor();
  for (uint32_t i = 0; i < entryCount; ++i) {
    orlStringRef name = entries.ReadOptionalStringRef();
    if (!resourceName.Equals(name)) {
      entries.Skip(12);
      continue;
    }
    entries.Skip(4);  // owner
    orlStringRef type = entries.ReadStringRef();
    if (typeName.Equals(type)) return CursorAt(entries.ReadUInt32());
    entries.Skip(4);
  }
  return orlResourceCursor();
}

orlMemReader orlResourceCursor::ParseHeader() {
  orlMemReader data = header_;
  type_ = data.ReadStringRef();
  uint32_t length = data.ReadUInt32();
  uint32_t childOffset = data.ReadUInt32();
  if (data.Remaining() < length) throw orlMalformedDataException();
  totalSize_ = length + kRecordHeaderSize;  // cannot wrap: length <= remaining - 12 of a 32-bit range
  data.Limit(length);
  if (childOffset != 0) {
    children_ = data;
    children_.Skip(childOffset);
    data.Limit(childOffset);
  } else {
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
  if (!container_) throw orlMalformedDataException();
  orlMemReader copy = *this;
  uint32_t index = copy.ReadUInt32();
  if (index >= container_->StringCount()) throw orlMalformedDataException();
  *this = copy;
  return container_->StringRefAt(index);
}

orlStringRef orlMemReader::ReadOptionalStringRef() {
  if (!container_) throw orlMalformedDataException();
  orlMemReader copy = *this;
  uint32_t value = copy.ReadUInt32();
  if (value != 0 && value - 1 >= container_->StringCount()) throw orlMalformedDataException();
  *this = copy;
  return value == 0 ? orlStringRef() : container_->StringRefAt(value - 1);
}

orlString orlMemReader::ReadOptionalString() { return orlString(ReadOptionalStringRef()); }

}  // namespace OXP
