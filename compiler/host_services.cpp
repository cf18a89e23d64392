/*
 * Implements the host service functions the command plug-ins call through HostServices.
 * FillHostServices lays them out in the fixed slot order, with the pool slot left null. Write
 * services append big-endian values through GrowDataBuffer, whose capacity is never stored but
 * derived from the size. Read services take bytes through TakeBytes, which ends the process on
 * overflow. String references store an entry's index; the optional form stores index plus 1, with
 * 0 meaning none.
 */
#include "host_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "byte_order.h"
#include "compiler_session.h"
#include "large_block.h"
#include "om_fatal.h"
#include "project_model.h"

namespace {

// Capacity that a buffer of this size has been given: the next power of two,
// at least 16 bytes. Growing to it keeps appends amortised constant time.
uint64_t ImpliedCapacity(uint64_t size) {
  // An empty buffer has no allocation yet, so its capacity is 0.
  if (size == 0) return 0;
  // This also avoids __builtin_clzll(0), which would be undefined for size 1.
  if (size <= 16) return 16;
  // Example: size 17 gives 16, whose clz is 59, so the capacity is 1 << 5 = 32; size 33 gives 64.
  return uint64_t{1} << (64 - __builtin_clzll(size - 1));
}

// Takes needed bytes from the cursor, or ends the process when fewer remain.
const uint8_t* TakeBytes(ReadCursor* cursor, uint32_t needed) {
  // The cursor is left unchanged before the process ends.
  if (cursor->remaining < needed) OmFail(OmError("Read overflow"));
  const uint8_t* bytes = cursor->position;
  cursor->position += needed;
  cursor->remaining -= needed;
  return bytes;
}

void AddHintService(StringEntry* key, const char* resourceType, const char* element, int32_t count) {
  AddHint(key, resourceType, element, count);
}
StringEntry* InternStringService(const char* text) { return InternString(text); }
StringEntry* FindStringService(const char* text) { return FindString(text); }
MediaObject* CreateChildObjectService(MediaObject* parent, StringEntry* type) {
  return CreateChildObject(parent, type);
}
MediaObject* CreateResourceService(StringEntry* type) { return CreateResource(type); }

}  // namespace

void FillHostServices(HostServices* table) {
  *table = HostServices{
      AddHintService,  InternStringService,    FindStringService, CreateChildObjectService,
      CreateResourceService, WriteFloat,       WriteInt16,        WriteUInt16,
      WriteInt32,      WriteStringRef,         WriteOptionalStringRef, WriteBytes,
      FindChildObject, FindResource,           GetObjectData,     ReadFloat,
      ReadInt16,       ReadUInt16,             ReadInt32,         ReadStringRef,
      ReadOptionalStringRef, LoadFile,         FreeFile,          nullptr,
  };
}

// This aborts when no session is bound on this thread.
HostServices* HostServiceTable() { return ActiveSession().Services(); }

uint8_t* GrowDataBuffer(DataBuffer* buffer, uint64_t count) {
  const uint64_t oldSize = buffer->size;
  const uint64_t newSize = oldSize + count;
  if (newSize > UINT32_MAX) OmFail(OmError("Out of memory"));
  // Example: at size 20 (capacity 32), adding 4 bytes needs no growth; adding 20 makes 40 and
  // grows to 64.
  if (newSize > ImpliedCapacity(oldSize)) {
    const uint64_t capacity = ImpliedCapacity(newSize);
    // Below the threshold, realloc keeps the contents. Above it, a new large block is filled by
    // copying and the old one is freed.
    if (capacity < kLargeBlockThreshold) {
      void* grown = std::realloc(buffer->bytes, static_cast<size_t>(capacity));
      if (!grown) OmFail(OmError("Out of memory"));
      buffer->bytes = static_cast<uint8_t*>(grown);
    } else {
      // A large buffer moves to a block on huge pages (see large_block.h).
      uint8_t* grown = static_cast<uint8_t*>(AllocateLargeBlock(static_cast<size_t>(capacity)));
      if (!grown) OmFail(OmError("Out of memory"));
      if (oldSize) std::memcpy(grown, buffer->bytes, static_cast<size_t>(oldSize));
      std::free(buffer->bytes);
      buffer->bytes = grown;
    }
  }
  buffer->size = static_cast<uint32_t>(newSize);
  return buffer->bytes + oldSize;
}

void WriteInt32(DataBuffer* buffer, int32_t value) {
  om::bytes::StoreU32BE(GrowDataBuffer(buffer, 4), static_cast<uint32_t>(value));
}

void WriteInt16(DataBuffer* buffer, int16_t value) {
  om::bytes::StoreU16BE(GrowDataBuffer(buffer, 2), static_cast<uint16_t>(value));
}

void WriteUInt16(DataBuffer* buffer, uint16_t value) { om::bytes::StoreU16BE(GrowDataBuffer(buffer, 2), value); }

void WriteFloat(DataBuffer* buffer, float value) {
  uint32_t bits;
  // The float's bit pattern is copied rather than cast, so the value is stored as its raw bits.
  std::memcpy(&bits, &value, sizeof bits);
  WriteInt32(buffer, static_cast<int32_t>(bits));
}

void WriteStringRef(DataBuffer* buffer, const StringEntry* entry) {
  WriteInt32(buffer, static_cast<int32_t>(entry->index));
}

void WriteOptionalStringRef(DataBuffer* buffer, const StringEntry* entry) {
  // Index n is stored as n+1 so that 0 can mean null; ReadOptionalStringRef undoes this.
  WriteInt32(buffer, entry ? static_cast<int32_t>(entry->index + 1) : 0);
}

void WriteBytes(DataBuffer* buffer, const void* source, uint32_t count) {
  // With a zero count nothing is grown and the source is never read.
  if (count == 0) return;
  std::memcpy(GrowDataBuffer(buffer, count), source, count);
}

MediaObject* FindChildObject(MediaObject* parent, const char* type, const StringEntry* owner) {
  return FindObject(parent->children, type, owner);
}

MediaObject* FindResource(MediaProject* project, const char* type, const StringEntry* owner) {
  return FindObject(project->resources, type, owner);
}

void GetObjectData(const MediaObject* object, ReadCursor* cursor) {
  // The cursor points into the object's buffer. A later write that grows the buffer can move it
  // and leave the cursor stale.
  cursor->position = object->data.bytes;
  cursor->remaining = object->data.size;
}

int32_t ReadInt32(ReadCursor* cursor) { return static_cast<int32_t>(om::bytes::LoadU32BE(TakeBytes(cursor, 4))); }

// The 16 bits are read unsigned and reinterpreted as signed.
int16_t ReadInt16(ReadCursor* cursor) { return static_cast<int16_t>(ReadUInt16(cursor)); }

uint16_t ReadUInt16(ReadCursor* cursor) {
  return om::bytes::LoadU16BE(TakeBytes(cursor, 2));
}

float ReadFloat(ReadCursor* cursor) {
  const uint32_t bits = static_cast<uint32_t>(ReadInt32(cursor));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

StringEntry* ReadStringRef(ReadCursor* cursor) { return StringByIndex(static_cast<uint32_t>(ReadInt32(cursor))); }

StringEntry* ReadOptionalStringRef(ReadCursor* cursor) {
  const uint32_t value = static_cast<uint32_t>(ReadInt32(cursor));
  // 0 stands for no string, and any other value is the index plus 1.
  if (value == 0) return nullptr;
  return StringByIndex(value - 1);
}
