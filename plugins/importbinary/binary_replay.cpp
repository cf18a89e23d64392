#include "binary_replay.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "om_fatal.h"

namespace {

[[noreturn]] void FailFormat() { OmFatal("Binary file formatted incorrectly\n"); }

// Position in the description and the bytes left behind it.
struct DescriptionCursor {
  const uint8_t* position;
  uint64_t remaining;
};

void Require(const DescriptionCursor* cursor, uint64_t count) {
  if (cursor->remaining < count) FailFormat();
}

void Advance(DescriptionCursor* cursor, uint64_t count) {
  cursor->position += count;
  cursor->remaining -= count;
}

uint8_t TakeU8(DescriptionCursor* cursor) {
  Require(cursor, 1);
  uint8_t value = cursor->position[0];
  Advance(cursor, 1);
  return value;
}

uint16_t TakeU16(DescriptionCursor* cursor) {
  Require(cursor, 2);
  const uint8_t* p = cursor->position;
  uint16_t value = static_cast<uint16_t>((p[0] << 8) | p[1]);
  Advance(cursor, 2);
  return value;
}

uint32_t TakeU32(DescriptionCursor* cursor) {
  Require(cursor, 4);
  const uint8_t* p = cursor->position;
  uint32_t value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  Advance(cursor, 4);
  return value;
}

// A NUL-terminated copy of one string of an item; null for "no string". The
// copy is freed when the item is done, also when a fault unwinds through it.
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using ItemText = std::unique_ptr<char, FreeText>;

ItemText TakeString(DescriptionCursor* cursor) {
  uint32_t length = TakeU32(cursor);
  if (length == kNoStringLength) return ItemText();
  Require(cursor, length);
  char* text = static_cast<char*>(std::malloc(uint64_t{length} + 1));
  if (!text) FailFormat();
  if (length) std::memcpy(text, cursor->position, length);
  text[length] = '\0';
  Advance(cursor, length);
  return ItemText(text);
}

// Items that append to the current object's data or add a hint.
void ReplayValueItem(HostServices* host, uint8_t code, MediaObject* object, DescriptionCursor* cursor) {
  DataBuffer* data = &object->data;
  switch (code) {
    case kItemInt32Value:
      host->WriteInt32(data, static_cast<int32_t>(TakeU32(cursor)));
      break;
    case kItemInt16Value:
      host->WriteUInt16(data, TakeU16(cursor));
      break;
    case kItemOptionalStringValue: {
      ItemText text = TakeString(cursor);
      host->WriteOptionalStringRef(data, host->InternString(text.get()));
      break;
    }
    case kItemStringValue: {
      // A plain string reference needs an entry: "no string" cannot be written.
      ItemText text = TakeString(cursor);
      if (!text) FailFormat();
      host->WriteStringRef(data, host->InternString(text.get()));
      break;
    }
    case kItemHintEntry: {
      ItemText resourceType = TakeString(cursor);
      ItemText element = TakeString(cursor);
      ItemText key = TakeString(cursor);
      int32_t count = static_cast<int32_t>(TakeU32(cursor));
      // The hint service interns both texts and cannot take "no string".
      if (!resourceType || !element) FailFormat();
      host->AddHint(host->InternString(key.get()), resourceType.get(), element.get(), count);
      break;
    }
    case kItemRawBytes: {
      uint32_t count = TakeU32(cursor);
      Require(cursor, count);
      // The write service copies straight from the description; an empty block appends nothing.
      if (count) host->WriteBytes(data, cursor->position, count);
      Advance(cursor, count);
      break;
    }
  }
}

// Creates the object of an ObjectBegin item: a resource at the top level,
// otherwise a child of the current object.
MediaObject* ReplayObjectBegin(HostServices* host, MediaObject* parent, DescriptionCursor* cursor) {
  ItemText type = TakeString(cursor);
  ItemText name = TakeString(cursor);
  ItemText owner = TakeString(cursor);
  if (!type) FailFormat();
  StringEntry* typeEntry = host->InternString(type.get());
  MediaObject* object = parent ? host->CreateChildObject(parent, typeEntry) : host->CreateResource(typeEntry);
  object->name = host->InternString(name.get());
  object->owner = host->InternString(owner.get());
  return object;
}

}  // namespace

void ReplayBinaryDescription(HostServices* host, const uint8_t* bytes, uint32_t size) {
  DescriptionCursor cursor{bytes, size};
  // openLevels[i] is the object that nested level i + 1 fills; depth 0 is the top level.
  MediaObject* openLevels[kMaxObjectNesting];
  uint32_t depth = 0;
  while (cursor.remaining > 0) {
    uint8_t code = TakeU8(&cursor);
    if (code > kItemRawBytes) OmFatal("Unknown binary type code encountered\n");
    MediaObject* current = depth ? openLevels[depth - 1] : nullptr;
    if (code == kItemLevelEnd || code == kItemDataEnd) {
      if (depth == 0) return;  // the top level's end ends the import; what follows is ignored
      --depth;
    } else if (code == kItemObjectBegin) {
      if (depth == kMaxObjectNesting) FailFormat();
      openLevels[depth] = ReplayObjectBegin(host, current, &cursor);
      ++depth;
    } else {
      if (!current) FailFormat();  // values, hints and raw bytes need an object to fill
      ReplayValueItem(host, code, current, &cursor);
    }
  }
}
