#include "binary_replay.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "byte_cursor.h"
#include "byte_order.h"

const char kBinaryFormatMessage[] = "Binary file formatted incorrectly\n";
const char kBinaryUnknownCodeMessage[] = "Unknown binary type code encountered\n";

namespace {

// Position in the description and the bytes left behind it: the cursor of
// byte_cursor.h, shared with the ActorX readers.
using DescriptionCursor = om::bytes::Cursor;
using om::bytes::Offset;

// Leaves the replay with the fault; ReplayBinaryDescription catches it.
[[noreturn]] void Fail(const char* message, uint64_t offset, std::string reason) {
  BinaryError error;
  error.what = message;
  if (!error.what.empty() && error.what.back() == '\n') error.what.pop_back();
  error.where.offset = static_cast<int64_t>(offset);
  error.why = std::move(reason);
  throw error;
}

[[noreturn]] void FailFormat(uint64_t offset, std::string reason) {
  Fail(kBinaryFormatMessage, offset, std::move(reason));
}

// Fails unless count bytes remain behind the position; the fault names offset at.
void Require(const DescriptionCursor* cursor, uint64_t count, const char* what, uint64_t at) {
  if (cursor->remaining < count) {
    FailFormat(at, std::string(what) + " needs " + std::to_string(count) + " bytes, " +
                       std::to_string(cursor->remaining) + " left");
  }
}

// Steps over count bytes that Require (or the caller) found there.
void Advance(DescriptionCursor* cursor, uint64_t count) { om::bytes::Skip(cursor, count); }

// The next count bytes, checked against what remains (a fault names the
// position); the cursor moves past them.
const uint8_t* Take(DescriptionCursor* cursor, uint64_t count, const char* what) {
  Require(cursor, count, what, Offset(cursor));
  const uint8_t* bytes = cursor->position;
  Advance(cursor, count);
  return bytes;
}

uint16_t TakeU16(DescriptionCursor* cursor, const char* what) { return om::bytes::LoadU16BE(Take(cursor, 2, what)); }

uint32_t TakeU32(DescriptionCursor* cursor, const char* what) { return om::bytes::LoadU32BE(Take(cursor, 4, what)); }

// A NUL-terminated copy of one string of an item; null for "no string". The
// copy is freed when the item is done, also when a fault unwinds through it.
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using ItemText = std::unique_ptr<char, FreeText>;

ItemText TakeString(DescriptionCursor* cursor, const char* what) {
  const uint64_t at = Offset(cursor);
  uint32_t length = TakeU32(cursor, "a string length");
  if (length == kNoStringLength) return ItemText();
  Require(cursor, length, what, at);
  char* text = static_cast<char*>(std::malloc(uint64_t{length} + 1));
  if (!text) FailFormat(at, "no memory for " + std::string(what) + " of " + std::to_string(length) + " bytes");
  if (length) std::memcpy(text, cursor->position, length);
  text[length] = '\0';
  Advance(cursor, length);
  return ItemText(text);
}

// Items that append to the current object's data or add a hint; at is the
// offset of the item's code byte.
void ReplayValueItem(HostServices* host, uint8_t code, uint64_t at, MediaObject* object,
                     DescriptionCursor* cursor) {
  DataBuffer* data = &object->data;
  switch (code) {
    case kItemInt32Value:
      host->WriteInt32(data, static_cast<int32_t>(TakeU32(cursor, "an Int32 value")));
      break;
    case kItemInt16Value:
      host->WriteUInt16(data, TakeU16(cursor, "an Int16 value"));
      break;
    case kItemOptionalStringValue: {
      ItemText text = TakeString(cursor, "a string");
      host->WriteOptionalStringRef(data, host->InternString(text.get()));
      break;
    }
    case kItemStringValue: {
      // A plain string reference needs an entry: "no string" cannot be written.
      ItemText text = TakeString(cursor, "a string");
      if (!text) FailFormat(at, "a string value (code 3) without a string");
      host->WriteStringRef(data, host->InternString(text.get()));
      break;
    }
    case kItemHintEntry: {
      ItemText resourceType = TakeString(cursor, "a hint's resource type");
      ItemText element = TakeString(cursor, "a hint's element");
      ItemText key = TakeString(cursor, "a hint's key");
      int32_t count = static_cast<int32_t>(TakeU32(cursor, "a hint count"));
      // The hint service interns both texts and cannot take "no string".
      if (!resourceType || !element) FailFormat(at, "a hint (code 4) without a resource type or element");
      host->AddHint(host->InternString(key.get()), resourceType.get(), element.get(), count);
      break;
    }
    case kItemRawBytes: {
      uint32_t count = TakeU32(cursor, "a raw block length");
      const uint8_t* block = Take(cursor, count, "a raw block");
      // The write service copies straight from the description; an empty block appends nothing.
      if (count) host->WriteBytes(data, block, count);
      break;
    }
  }
}

// Creates the object of an ObjectBegin item (at: its code byte): a resource at
// the top level, otherwise a child of the current object.
MediaObject* ReplayObjectBegin(HostServices* host, uint64_t at, MediaObject* parent, DescriptionCursor* cursor) {
  ItemText type = TakeString(cursor, "an object's type");
  ItemText name = TakeString(cursor, "an object's name");
  ItemText owner = TakeString(cursor, "an object's owner");
  if (!type) FailFormat(at, "an object (code 5) without a type");
  StringEntry* typeEntry = host->InternString(type.get());
  MediaObject* object = parent ? host->CreateChildObject(parent, typeEntry) : host->CreateResource(typeEntry);
  object->name = host->InternString(name.get());
  object->owner = host->InternString(owner.get());
  return object;
}

void Replay(HostServices* host, DescriptionCursor* cursor) {
  // openLevels[i] is the object that nested level i + 1 fills; depth 0 is the top level.
  MediaObject* openLevels[kMaxObjectNesting];
  uint32_t depth = 0;
  while (cursor->remaining > 0) {
    const uint64_t at = Offset(cursor);
    const uint8_t code = cursor->position[0];
    Advance(cursor, 1);
    if (code > kItemRawBytes) Fail(kBinaryUnknownCodeMessage, at, "type code " + std::to_string(code) + " is above 8");
    MediaObject* current = depth ? openLevels[depth - 1] : nullptr;
    if (code == kItemLevelEnd || code == kItemDataEnd) {
      if (depth == 0) return;  // the top level's end ends the import; what follows is ignored
      --depth;
    } else if (code == kItemObjectBegin) {
      if (depth == kMaxObjectNesting) {
        FailFormat(at, "objects nested deeper than " + std::to_string(kMaxObjectNesting) + " levels");
      }
      openLevels[depth] = ReplayObjectBegin(host, at, current, cursor);
      ++depth;
    } else {
      // Values, hints and raw bytes need an object to fill.
      if (!current) FailFormat(at, "item code " + std::to_string(code) + " outside any object");
      ReplayValueItem(host, code, at, current, cursor);
    }
  }
}

}  // namespace

bool ReplayBinaryDescription(HostServices* host, const uint8_t* bytes, uint32_t size, BinaryError* error) {
  DescriptionCursor cursor = om::bytes::StartCursor(bytes, size);
  try {
    Replay(host, &cursor);
    return true;
  } catch (BinaryError& fault) {
    *error = std::move(fault);
    return false;
  }
}
