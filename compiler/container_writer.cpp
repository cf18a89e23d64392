/*
 * Serializes a project into a container through a ContainerSink: the header and string table, the
 * table of contents, the hint records, then the resource forest. SerializeProject runs twice per
 * output. MeasureProject's pass has a null emit and only advances position, which stores every
 * object's recordPosition and recordLength and every hint group's recordPosition. The writing pass
 * then emits the same byte sequence, so the table of contents, which comes before the records it
 * points to, reads the numbers the first pass stored. Both passes must produce identical sizes, or
 * those stored offsets point at the wrong bytes.
 */
#include "container_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "byte_order.h"
#include "container_format.h"
#include "large_block.h"
#include "om_fatal.h"
#include "project_model.h"

namespace {

void Emit(ContainerSink* sink, const void* bytes, uint32_t count) {
  sink->position += count;
  if (sink->emit) sink->emit(sink, static_cast<const uint8_t*>(bytes), count);
}

void EmitU32(ContainerSink* sink, uint32_t value) {
  uint8_t bytes[4];
  om::bytes::StoreU32BE(bytes, value);
  Emit(sink, bytes, 4);
}

uint32_t OptionalRef(const StringEntry* entry) { return entry ? entry->index + 1 : 0; }

// Positions are stored as 32-bit words; MeasureProject refuses any project
// whose file would not fit, so in the writing pass these never truncate.
uint32_t Position32(uint64_t position) { return static_cast<uint32_t>(position); }

// Emits a resource forest depth first, without recursion: header and data on
// the way down, the record length once all of an object's children are out.
void SerializeRecords(MediaObject* first, ContainerSink* sink) {
  MediaObject* object = first;
  while (object) {
    EmitU32(sink, object->type->index);
    // The length is only known once all children are out. The measuring pass stores it further
    // down, and the writing pass emits that stored value; the byte count is the same in both
    // passes.
    EmitU32(sink, object->recordLength);
    // The first child starts right behind the data, so its offset is the data size.
    EmitU32(sink, object->children ? object->data.size : 0);
    // The position marks the start of the data, past the header. The table of contents subtracts
    // kRecordHeaderSize to point back at the header.
    object->recordPosition = Position32(sink->position);
    if (object->data.size) Emit(sink, object->data.bytes, object->data.size);
    // Example: A has children B and C. After B's data, B's length is set and C follows. After C's
    // data, C is closed, then A, whose length spans B and C whole.
    if (object->children) {
      object = object->children;
      continue;
    }
    // Close this object and every ancestor whose last child it completes.
    while (object) {
      // The length covers the data and every descendant record, not this record's own header.
      object->recordLength = Position32(sink->position - object->recordPosition);
      if (object->next) {
        object = object->next;
        break;
      }
      object = object->parent;
    }
  }
}

void EmitTableOfContents(MediaProject* project, ContainerSink* sink) {
  // One entry per top-level resource and one per hint group that has a key; children get no entry.
  uint64_t entries = 0;
  for (MediaObject* object = project->resources; object; object = object->next) ++entries;
  for (HintGroup* group = project->hintGroups; group; group = group->next)
    if (group->key) ++entries;
  // With nothing to list, no table-of-contents record is written at all.
  if (entries == 0) return;
  EmitU32(sink, project->tableOfContentsType->index);
  // The extra 4 bytes are the entry-count word that follows.
  EmitU32(sink, static_cast<uint32_t>(entries * kTocEntrySize + 4));
  EmitU32(sink, 0);
  EmitU32(sink, static_cast<uint32_t>(entries));
  for (MediaObject* object = project->resources; object; object = object->next) {
    EmitU32(sink, OptionalRef(object->name));
    EmitU32(sink, OptionalRef(object->owner));
    EmitU32(sink, object->type->index);
    // Resource positions point at the data, so the header size is taken off. Hint group positions
    // were taken before their header and are used as they are.
    EmitU32(sink, object->recordPosition - kRecordHeaderSize);
  }
  for (HintGroup* group = project->hintGroups; group; group = group->next) {
    if (!group->key) continue;
    EmitU32(sink, OptionalRef(group->key));
    EmitU32(sink, 0);
    EmitU32(sink, project->hintsType->index);
    EmitU32(sink, group->recordPosition);
  }
}

void EmitHintRecords(MediaProject* project, ContainerSink* sink) {
  for (HintGroup* group = project->hintGroups; group; group = group->next) {
    if (!group->pairs) continue;
    uint64_t pairs = 0;
    for (HintPair* pair = group->pairs; pair; pair = pair->next) ++pairs;
    // This is taken before the header is emitted, unlike the resource positions, which are taken
    // after it.
    group->recordPosition = Position32(sink->position);
    EmitU32(sink, project->hintsType->index);
    EmitU32(sink, static_cast<uint32_t>(pairs * kHintEntrySize + 4));
    EmitU32(sink, 0);
    EmitU32(sink, static_cast<uint32_t>(pairs));
    for (HintPair* pair = group->pairs; pair; pair = pair->next) {
      EmitU32(sink, pair->resourceType->index);
      EmitU32(sink, pair->element->index);
      EmitU32(sink, static_cast<uint32_t>(pair->count));
    }
  }
}

// Streams the writing pass into an output file through one large buffer.
struct FileSink {
  OXP::OutputFile* file;
  uint8_t* buffer;
  size_t used;
};
constexpr size_t kFileBufferSize = 1 << 20;

void FlushFileSink(FileSink* out) {
  if (out->used) out->file->Write(out->buffer, out->used);  // a failed write is reported by Commit
  out->used = 0;
}

void EmitToFile(ContainerSink* sink, const uint8_t* bytes, uint32_t count) {
  FileSink* out = static_cast<FileSink*>(sink->context);
  while (count) {
    // The buffer is flushed only when full, so a tail smaller than the buffer stays for the final
    // flush.
    if (out->used == kFileBufferSize) FlushFileSink(out);
    size_t take = kFileBufferSize - out->used;
    if (take > count) take = count;
    std::memcpy(out->buffer + out->used, bytes, take);
    out->used += take;
    bytes += take;
    // The cast cannot lose bits, because take was limited to count.
    count -= static_cast<uint32_t>(take);
  }
}

void EmitToVector(ContainerSink* sink, const uint8_t* bytes, uint32_t count) {
  std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(sink->context);
  out->insert(out->end(), bytes, bytes + count);
}

}  // namespace

void SerializeProject(MediaProject* project, ContainerSink* sink) {
  // Resetting to 0 makes both passes assign the same offsets.
  sink->position = 0;
  Emit(sink, kContainerMagic, kContainerMagicSize);
  EmitU32(sink, kContainerVersion);
  EmitU32(sink, project->stringBytes);
  EmitU32(sink, project->stringCount);
  for (StringEntry* entry = project->strings; entry; entry = entry->next) Emit(sink, entry->text, entry->length);
  for (StringEntry* entry = project->strings; entry; entry = entry->next) {
    EmitU32(sink, entry->length);
    EmitU32(sink, entry->offset);
  }
  EmitTableOfContents(project, sink);
  EmitHintRecords(project, sink);
  SerializeRecords(project->resources, sink);
}

uint64_t MeasureProject(MediaProject* project) {
  ContainerSink sink = {0, nullptr, nullptr};
  SerializeProject(project, &sink);
  if (sink.position > UINT32_MAX)
    OmFail(OmError(OmText("Project %s is too large for a container", project->outputName)));
  return sink.position;
}

void WriteProjectTo(MediaProject* project, OXP::OutputFile* file) {
  // Without this pass the table of contents and record lengths would carry stale positions. It
  // also ends the run for a container past 4 GiB before any byte reaches the file.
  MeasureProject(project);
  // A fresh megabyte taken page by page costs more than the bytes it passes on.
  FileSink out = {file, static_cast<uint8_t*>(AllocateLargeBlock(kFileBufferSize)), 0};
  if (!out.buffer) OmFail(OmError("Out of memory"));
  ContainerSink sink = {0, EmitToFile, &out};
  SerializeProject(project, &sink);
  // Writes out the partly filled last buffer.
  FlushFileSink(&out);
  std::free(out.buffer);
}

std::vector<uint8_t> SerializeProjectToBytes(MediaProject* project) {
  std::vector<uint8_t> bytes;
  // The measured size is exactly the final length, so the vector never reallocates.
  bytes.reserve(static_cast<size_t>(MeasureProject(project)));
  ContainerSink sink = {0, EmitToVector, &bytes};
  SerializeProject(project, &sink);
  return bytes;
}
