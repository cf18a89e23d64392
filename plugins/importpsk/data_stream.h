// Appends big-endian values to an object's data through a fixed staging area
// that is handed to the host's WriteBytes when full. The bytes are the same as
// one WriteInt32 / WriteFloat / WriteOptionalStringRef call per value, but the
// host grows the data buffer once per 64 KiB instead of once per value, which
// keeps writing large models linear.
#pragma once
#include <cstdint>
#include <cstring>

#include "byte_order.h"
#include "om_host.h"
#include "om_schema.h"

struct DataStream {
  HostServices* host;
  DataBuffer* target;
  uint32_t used;
  uint8_t staging[65536];
};

inline void StreamBegin(DataStream* stream, HostServices* host, MediaObject* object) {
  stream->host = host;
  stream->target = &object->data;
  stream->used = 0;
}

// Hands the staged bytes to the object; call once after the last value.
inline void StreamFlush(DataStream* stream) {
  if (stream->used != 0) stream->host->WriteBytes(stream->target, stream->staging, stream->used);
  stream->used = 0;
}

inline void StreamUInt32(DataStream* stream, uint32_t value) {
  if (sizeof stream->staging - stream->used < 4) StreamFlush(stream);
  om::bytes::StoreU32BE(stream->staging + stream->used, value);
  stream->used += 4;
}

inline void StreamInt32(DataStream* stream, int32_t value) { StreamUInt32(stream, static_cast<uint32_t>(value)); }

inline void StreamFloat(DataStream* stream, float value) { StreamUInt32(stream, om::bytes::BitsFromFloat(value)); }

// 0 for none, otherwise the string's index + 1.
inline void StreamOptionalStringRef(DataStream* stream, const StringEntry* entry) {
  StreamUInt32(stream, entry ? OptionalRefFromIndex(entry->index) : kNoStringRef);
}
