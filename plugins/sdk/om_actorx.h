// Reading ActorX chunk files (PSK meshes, PSA animations): a bounds-checked
// little-endian cursor over the loaded bytes and the 32-byte chunk header.
//
// Every chunk is a header (20-byte NUL-padded id, reserved int32, record size,
// record count) followed by `dataCount` records of `dataSize` bytes. Files are
// untrusted: every read checks "remaining >= needed" first and reports failure
// instead of reading past the end; counts from a header are checked against
// the bytes that remain (in 64 bits) before anything is allocated for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr uint32_t kActorXChunkIdSize = 20;
inline constexpr uint32_t kActorXChunkHeaderSize = 32;

// PSK skeletal mesh chunks, in file order, with their record sizes. Readers
// compare the first 8 id bytes (10 for the weights).
inline constexpr char kPskHeaderId[] = "ACTRHEAD";
inline constexpr char kPskPointsId[] = "PNTS0000";
inline constexpr char kPskWedgesId[] = "VTXW0000";
inline constexpr char kPskFacesId[] = "FACE0000";
inline constexpr char kPskMaterialsId[] = "MATT0000";
inline constexpr char kPskBonesId[] = "REFSKELT";
inline constexpr char kPskWeightsId[] = "RAWWEIGHTS";
inline constexpr uint32_t kPskPointRecordSize = 12;
inline constexpr uint32_t kPskWedgeRecordSize = 16;
inline constexpr uint32_t kPskFaceRecordSize = 12;
inline constexpr uint32_t kPskMaterialRecordSize = 88;
inline constexpr uint32_t kPskBoneRecordSize = 120;
inline constexpr uint32_t kPskWeightRecordSize = 12;
inline constexpr uint32_t kPskNameSize = 64;  // material and bone names, NUL-padded

// Position and remaining byte count; readers advance both together.
struct ActorXCursor {
  const uint8_t* position;
  uint64_t remaining;
};

struct ActorXChunkHeader {
  char chunkId[kActorXChunkIdSize + 1];  // the id bytes, always NUL-terminated here
  int32_t reserved;                      // ignored
  int32_t dataSize;                      // record size in bytes
  int32_t dataCount;                     // number of records that follow
};

inline ActorXCursor ActorXStart(const void* bytes, uint64_t count) {
  return ActorXCursor{static_cast<const uint8_t*>(bytes), count};
}

// True when at least `count` bytes remain.
inline bool ActorXHas(const ActorXCursor* cursor, uint64_t count) { return cursor->remaining >= count; }

// Copies `count` bytes out and advances; false (cursor unchanged) when too few remain.
inline bool ActorXReadBytes(ActorXCursor* cursor, void* out, uint64_t count) {
  if (!ActorXHas(cursor, count)) return false;
  if (count != 0) std::memcpy(out, cursor->position, static_cast<size_t>(count));
  cursor->position += count;
  cursor->remaining -= count;
  return true;
}

// Steps over `count` bytes; false (cursor unchanged) when too few remain.
inline bool ActorXSkip(ActorXCursor* cursor, uint64_t count) {
  if (!ActorXHas(cursor, count)) return false;
  cursor->position += count;
  cursor->remaining -= count;
  return true;
}

inline bool ActorXReadUInt8(ActorXCursor* cursor, uint8_t* out) {
  if (!ActorXHas(cursor, 1)) return false;
  *out = cursor->position[0];
  cursor->position += 1;
  cursor->remaining -= 1;
  return true;
}

inline bool ActorXReadUInt16(ActorXCursor* cursor, uint16_t* out) {
  if (!ActorXHas(cursor, 2)) return false;
  const uint8_t* p = cursor->position;
  *out = static_cast<uint16_t>(p[0] | (p[1] << 8));
  cursor->position += 2;
  cursor->remaining -= 2;
  return true;
}

inline bool ActorXReadUInt32(ActorXCursor* cursor, uint32_t* out) {
  if (!ActorXHas(cursor, 4)) return false;
  const uint8_t* p = cursor->position;
  *out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
  cursor->position += 4;
  cursor->remaining -= 4;
  return true;
}

inline bool ActorXReadInt32(ActorXCursor* cursor, int32_t* out) {
  uint32_t bits;
  if (!ActorXReadUInt32(cursor, &bits)) return false;
  *out = static_cast<int32_t>(bits);
  return true;
}

inline bool ActorXReadFloat(ActorXCursor* cursor, float* out) {
  uint32_t bits;
  if (!ActorXReadUInt32(cursor, &bits)) return false;
  std::memcpy(out, &bits, sizeof bits);
  return true;
}

// Reads a fixed-width NUL-padded name of `width` bytes into `out`, which holds
// width + 1 characters: a name that fills the whole field keeps every character.
inline bool ActorXReadName(ActorXCursor* cursor, char* out, uint32_t width) {
  if (!ActorXReadBytes(cursor, out, width)) return false;
  out[width] = '\0';
  return true;
}

// Reads the 32-byte chunk header. False when fewer than the needed bytes remain
// (the id is read first, so a short buffer fails before anything else).
inline bool ActorXReadChunkHeader(ActorXCursor* cursor, ActorXChunkHeader* header) {
  return ActorXReadName(cursor, header->chunkId, kActorXChunkIdSize) && ActorXReadInt32(cursor, &header->reserved) &&
         ActorXReadInt32(cursor, &header->dataSize) && ActorXReadInt32(cursor, &header->dataCount);
}

// True when the first `length` bytes of the header's id equal `expected`.
inline bool ActorXChunkIdMatches(const ActorXChunkHeader* header, const char* expected, uint32_t length) {
  return length <= kActorXChunkIdSize && std::memcmp(header->chunkId, expected, length) == 0;
}

// True when `count` records of `recordSize` bytes fit in what remains.
// `count` must not be negative; the product is formed in 64 bits, so it cannot wrap.
inline bool ActorXRecordsFit(const ActorXCursor* cursor, int32_t count, uint32_t recordSize) {
  return count >= 0 && static_cast<uint64_t>(count) * recordSize <= cursor->remaining;
}
