// A small in-process host for the generator tests and fuzz target, used only
// while the compiler's own library (omedia_core) is not part of the build.
// It offers the same entry points (HostServiceTable, StartProject,
// ReleaseAllProjects) with the behaviour the generators rely on: interned
// strings, objects in creation order, big-endian writes, reads that end with
// "Read overflow\n" when the data runs out.
#include <cstdlib>
#include <cstring>
#include <vector>
#include "om_fatal.h"
#include "om_host.h"

namespace {

// The most recently started project; interning, lookups and new resources all act on it.
MediaProject* gCurrent = nullptr;
std::vector<void*> gBlocks;  // everything allocated, freed by ReleaseAllProjects

// calloc zero-fills, so new projects, objects and string entries start with null links and zero
// counts; every block is listed so ReleaseAllProjects can free it.
void* Allocate(size_t size) {
  void* block = std::calloc(1, size);
  if (block == nullptr) OmFatal("Out of memory\n");
  gBlocks.push_back(block);
  return block;
}

// A linear search of the current project's strings; with no project nothing is found.
StringEntry* FindString(const char* text) {
  if (text == nullptr || gCurrent == nullptr) return nullptr;
  for (StringEntry* e = gCurrent->strings; e != nullptr; e = e->next) {
    if (std::strcmp(e->text, text) == 0) return e;
  }
  return nullptr;
}

// Equal text always yields the same entry, so callers compare entries by pointer. A new entry
// takes the count and byte total before it as index and offset: "TableOfContents" gets index 0,
// offset 0, then "Hints" index 1, offset 15. Appending at the tail keeps list position equal to
// index, which StringByIndex depends on.
StringEntry* InternString(const char* text) {
  if (text == nullptr) return nullptr;
  if (StringEntry* found = FindString(text)) return found;
  const size_t length = std::strlen(text);
  StringEntry* entry = static_cast<StringEntry*>(Allocate(sizeof(StringEntry) + length));
  std::memcpy(entry->text, text, length + 1);
  entry->length = static_cast<uint32_t>(length);
  entry->index = gCurrent->stringCount;
  entry->offset = gCurrent->stringBytes;
  StringEntry** tail = &gCurrent->strings;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = entry;
  gCurrent->stringCount += 1;
  gCurrent->stringBytes += entry->length;
  return entry;
}

// Only interns the type and element names; the other arguments are ignored.
void AddHint(StringEntry*, const char* type, const char* element, int32_t) {
  InternString(type);
  InternString(element);
}

// Appends at the tail so lists keep creation order.
void Append(MediaObject** list, MediaObject* object) {
  while (*list != nullptr) list = &(*list)->next;
  *list = object;
}

MediaObject* CreateChildObject(MediaObject* parent, StringEntry* type) {
  MediaObject* object = static_cast<MediaObject*>(Allocate(sizeof(MediaObject)));
  object->type = type;
  object->parent = parent;
  Append(&parent->children, object);
  return object;
}

MediaObject* CreateResource(StringEntry* type) {
  MediaObject* object = static_cast<MediaObject*>(Allocate(sizeof(MediaObject)));
  object->type = type;
  object->project = gCurrent;
  Append(&gCurrent->resources, object);
  return object;
}

// Each write allocates a block of the new size and copies the old bytes over, so the buffer is
// rebuilt on every write.
void WriteBytes(DataBuffer* buffer, const void* source, uint32_t count) {
  uint8_t* grown = static_cast<uint8_t*>(Allocate(size_t{buffer->size} + count));
  if (buffer->size != 0) std::memcpy(grown, buffer->bytes, buffer->size);
  if (count != 0) std::memcpy(grown + buffer->size, source, count);
  buffer->bytes = grown;  // the old block stays on the release list
  buffer->size += count;
}

void WriteInt32(DataBuffer* buffer, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Most significant byte first: 1 is written as 00 00 00 01.
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  WriteBytes(buffer, bytes, 4);
}
void WriteUInt16(DataBuffer* buffer, uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
  WriteBytes(buffer, bytes, 2);
}
void WriteInt16(DataBuffer* buffer, int16_t value) { WriteUInt16(buffer, static_cast<uint16_t>(value)); }
void WriteFloat(DataBuffer* buffer, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteInt32(buffer, static_cast<int32_t>(bits));
}
void WriteStringRef(DataBuffer* buffer, const StringEntry* entry) { WriteInt32(buffer, int32_t(entry->index)); }
// 0 means no string; index i is written as i + 1 and ReadOptionalStringRef takes the 1 back off.
void WriteOptionalStringRef(DataBuffer* buffer, const StringEntry* entry) {
  WriteInt32(buffer, entry == nullptr ? 0 : int32_t(entry->index + 1));
}

// A type text never interned cannot belong to any object, so the search ends at once; a null owner
// matches objects of any owner.
MediaObject* FindObject(MediaObject* first, const char* type, const StringEntry* owner) {
  StringEntry* typeEntry = FindString(type);
  if (typeEntry == nullptr) return nullptr;
  for (MediaObject* o = first; o != nullptr; o = o->next) {
    if (o->type == typeEntry && (owner == nullptr || o->owner == owner)) return o;
  }
  return nullptr;
}
MediaObject* FindChildObject(MediaObject* parent, const char* type, const StringEntry* owner) {
  return FindObject(parent->children, type, owner);
}
MediaObject* FindResource(MediaProject* project, const char* type, const StringEntry* owner) {
  return FindObject(project->resources, type, owner);
}

void GetObjectData(const MediaObject* object, ReadCursor* cursor) {
  cursor->position = object->data.bytes;
  cursor->remaining = object->data.size;
}

// Every read passes through here, so data that runs short always ends the run with "Read
// overflow\n".
const uint8_t* Take(ReadCursor* cursor, uint32_t count) {
  if (cursor->remaining < count) OmFatal("Read overflow\n");
  const uint8_t* at = cursor->position;
  cursor->position += count;
  cursor->remaining -= count;
  return at;
}
int32_t ReadInt32(ReadCursor* cursor) {
  const uint8_t* b = Take(cursor, 4);
  return static_cast<int32_t>(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}
uint16_t ReadUInt16(ReadCursor* cursor) {
  const uint8_t* b = Take(cursor, 2);
  return static_cast<uint16_t>(b[0] << 8 | b[1]);
}
int16_t ReadInt16(ReadCursor* cursor) { return static_cast<int16_t>(ReadUInt16(cursor)); }
float ReadFloat(ReadCursor* cursor) {
  const uint32_t bits = static_cast<uint32_t>(ReadInt32(cursor));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
// Walks index links from the head; an index at or past the count ends the run.
StringEntry* StringByIndex(uint32_t index) {
  if (index >= gCurrent->stringCount) OmFatal("Invalid string index parsed\n");
  StringEntry* e = gCurrent->strings;
  while (index-- > 0) e = e->next;
  return e;
}
StringEntry* ReadStringRef(ReadCursor* cursor) { return StringByIndex(static_cast<uint32_t>(ReadInt32(cursor))); }
StringEntry* ReadOptionalStringRef(ReadCursor* cursor) {
  const uint32_t value = static_cast<uint32_t>(ReadInt32(cursor));
  return value == 0 ? nullptr : StringByIndex(value - 1);
}
// Always fails with the path in the message.
uint32_t LoadFile(const char* path, char**) { OmFatal("Could not open %s\n", path); }
void FreeFile(char*) {}

// Initialised by position, so the order must follow the HostServices fields; the last slot is
// null.
HostServices gTable = {AddHint, InternString, FindString, CreateChildObject, CreateResource, WriteFloat,
                       WriteInt16, WriteUInt16, WriteInt32, WriteStringRef, WriteOptionalStringRef, WriteBytes,
                       FindChildObject, FindResource, GetObjectData, ReadFloat, ReadInt16, ReadUInt16, ReadInt32,
                       ReadStringRef, ReadOptionalStringRef, LoadFile, FreeFile, nullptr};

}  // namespace

HostServices* HostServiceTable() { return &gTable; }

// Links to the previous project and becomes current; its two type names are interned first, taking
// indices 0 and 1.
MediaProject* StartProject() {
  MediaProject* project = static_cast<MediaProject*>(Allocate(sizeof(MediaProject)));
  project->next = gCurrent;
  gCurrent = project;
  project->tableOfContentsType = InternString("TableOfContents");
  project->hintsType = InternString("Hints");
  return project;
}

MediaProject* CurrentProject() { return gCurrent; }

// Frees every block, projects and strings included, and clears gCurrent, so any pointer kept from
// before must not be used and StartProject must run before the next build.
void ReleaseAllProjects() {
  for (void* block : gBlocks) std::free(block);
  gBlocks.clear();
  gCurrent = nullptr;
}
