// The ActorX chunk file formats: PSK skeletal meshes and PSA animations.
//
// Every chunk is a 32-byte header (20-byte NUL-padded id, reserved int32,
// record size, record count) followed by `count` records of `size` bytes, all
// little-endian. This header is the one definition of the chunk ids, record
// sizes and field offsets; the readers of the import plug-ins and the writer
// of actorx_writer.h both use it. It also holds the bounds-checked cursor the
// readers walk a loaded file with: files are untrusted, so every read checks
// "remaining >= needed" first and reports failure instead of reading past the
// end, and counts are checked against the bytes that remain (in 64 bits)
// before anything is allocated for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_cursor.h"
#include "byte_order.h"

namespace om::actorx {

// Chunk header.
inline constexpr uint32_t kChunkIdSize = 20;
inline constexpr uint32_t kChunkHeaderSize = 32;
inline constexpr uint32_t kChunkReservedOffset = 20;
inline constexpr uint32_t kChunkRecordSizeOffset = 24;
inline constexpr uint32_t kChunkRecordCountOffset = 28;
inline constexpr uint32_t kNameSize = 64;  // material, bone and animation names, NUL-padded

// A chunk id and how many of its leading bytes readers compare.
struct ChunkId {
  const char* text;
  uint32_t compared;
};

// PSK chunks. The classic files hold the first seven in this order; files of
// newer exporters add the others and may order them freely after the header.
inline constexpr ChunkId kPskHeaderId{"ACTRHEAD", 8};
inline constexpr ChunkId kPskPointsId{"PNTS0000", 8};
inline constexpr ChunkId kPskWedgesId{"VTXW0000", 8};
inline constexpr ChunkId kPskFacesId{"FACE0000", 8};
inline constexpr ChunkId kPskMaterialsId{"MATT0000", 8};
inline constexpr ChunkId kPskBonesId{"REFSKELT", 8};
inline constexpr ChunkId kPskWeightsId{"RAWWEIGHTS", 10};
inline constexpr ChunkId kPskWideFacesId{"FACE3200", 8};
inline constexpr ChunkId kPskNormalsId{"VTXNORMS", 8};
inline constexpr ChunkId kPskColorsId{"VERTEXCOLOR", 11};
inline constexpr ChunkId kPskExtraUvsId{"EXTRAUVS", 8};  // EXTRAUVS0, EXTRAUVS1, ...
inline constexpr ChunkId kPskMorphInfoId{"MRPHINFO", 8};
inline constexpr ChunkId kPskMorphDataId{"MRPHDATA", 8};

inline constexpr uint32_t kPskPointRecordSize = 12;
inline constexpr uint32_t kPskWedgeRecordSize = 16;
inline constexpr uint32_t kPskFaceRecordSize = 12;
inline constexpr uint32_t kPskWideFaceRecordSize = 18;
inline constexpr uint32_t kPskMaterialRecordSize = 88;
inline constexpr uint32_t kPskBoneRecordSize = 120;
inline constexpr uint32_t kPskWeightRecordSize = 12;
inline constexpr uint32_t kPskNormalRecordSize = 12;
inline constexpr uint32_t kPskColorRecordSize = 4;
inline constexpr uint32_t kPskExtraUvRecordSize = 8;
inline constexpr uint32_t kPskMorphInfoRecordSize = 68;
inline constexpr uint32_t kPskMorphDataRecordSize = 28;

// Point and normal record: float x, y, z.
inline constexpr uint32_t kPskPointX = 0, kPskPointY = 4, kPskPointZ = 8;

// Wedge record, both layouts. Classic: uint16 point index, 2 bytes of padding
// (older exporters leave junk there), u, v, material byte, reserved byte, 2
// bytes of padding. Extended: uint32 point index, u, v, uint32 material index.
// Up to kPskWedgeShortPointLimit points only the low 16 bits of the point
// index count, above it all 32; the material index is the byte at offset 12.
inline constexpr uint32_t kPskWedgePoint = 0, kPskWedgeU = 4, kPskWedgeV = 8, kPskWedgeMaterial = 12;
inline constexpr uint32_t kPskWedgeShortPointLimit = 65536;

// Face records: three wedge indices (uint16 in FACE0000, uint32 in FACE3200,
// packed), the material byte, the auxiliary material byte, the smoothing mask.
inline constexpr uint32_t kPskFaceWedges = 0, kPskFaceMaterial = 6, kPskFaceAuxMaterial = 7, kPskFaceSmoothing = 8;
inline constexpr uint32_t kPskWideFaceWedges = 0, kPskWideFaceMaterial = 12, kPskWideFaceAuxMaterial = 13,
                          kPskWideFaceSmoothing = 14;

// Material record: name, then six int32 that nothing reads.
inline constexpr uint32_t kPskMaterialName = 0;

// Bone record: name, two ignored int32, parent index, rotation x, y, z, w,
// position x, y, z, 16 ignored bytes.
inline constexpr uint32_t kPskBoneName = 0, kPskBoneParent = 72, kPskBoneRotation = 76, kPskBonePosition = 92;

// Weight record: float weight, uint32 point index, uint32 bone index.
inline constexpr uint32_t kPskWeightValue = 0, kPskWeightPoint = 4, kPskWeightBone = 8;

// PSA chunks, in file order; SCALEKEYS may follow the keys.
inline constexpr ChunkId kPsaHeaderId{"ANIMHEAD", 8};
inline constexpr ChunkId kPsaBonesId{"BONENAMES", 9};
inline constexpr ChunkId kPsaInfoId{"ANIMINFO", 8};
inline constexpr ChunkId kPsaKeysId{"ANIMKEYS", 8};
inline constexpr ChunkId kPsaScaleKeysId{"SCALEKEYS", 9};

inline constexpr uint32_t kPsaBoneRecordSize = 120;
inline constexpr uint32_t kPsaInfoRecordSize = 168;
inline constexpr uint32_t kPsaKeyRecordSize = 32;
inline constexpr uint32_t kPsaScaleKeyRecordSize = 16;

// Bone record: name, then 56 bytes nothing reads.
inline constexpr uint32_t kPsaBoneName = 0;
// Animation record: name, group name, bone count, 20 ignored bytes, frame
// rate, 8 ignored bytes, frame count.
inline constexpr uint32_t kPsaInfoName = 0, kPsaInfoGroup = 64, kPsaInfoBoneCount = 128, kPsaInfoFrameRate = 152,
                          kPsaInfoFrameCount = 164;
// Key record: position x, y, z, rotation x, y, z, w, key time.
inline constexpr uint32_t kPsaKeyPosition = 0, kPsaKeyRotation = 12, kPsaKeyTime = 28;
// Scale key record: scale x, y, z, key time.
inline constexpr uint32_t kPsaScaleKeyScale = 0, kPsaScaleKeyTime = 12;

// The readers' cursor is the one of byte_cursor.h.
using bytes::Cursor;
using bytes::Has;
using bytes::Offset;
using bytes::Skip;

struct ChunkHeader {
  char chunkId[kChunkIdSize + 1];  // the id bytes, always NUL-terminated here
  int32_t reserved;                // ignored
  int32_t dataSize;                // record size in bytes
  int32_t dataCount;               // number of records that follow
};

inline Cursor Start(const void* data, uint64_t count) { return bytes::StartCursor(data, count); }

inline bool ReadInt32(Cursor* cursor, int32_t* out) {
  if (!Has(cursor, 4)) return false;
  *out = bytes::LoadI32LE(cursor->position);
  return Skip(cursor, 4);
}

inline bool ReadFloat(Cursor* cursor, float* out) {
  if (!Has(cursor, 4)) return false;
  *out = bytes::LoadF32LE(cursor->position);
  return Skip(cursor, 4);
}

// Copies a fixed-width NUL-padded name of `width` bytes into `out`, which
// holds width + 1 characters: a name that fills the whole field keeps every
// character. `p` must point at `width` readable bytes.
inline void CopyName(const uint8_t* p, char* out, uint32_t width) {
  std::memcpy(out, p, width);
  out[width] = '\0';
}

// Copies a material, bone or animation name like CopyName, without the
// trailing blanks (spaces and tabs) older exporters pad names with ("Bone01"
// and 25 spaces): names are looked up by their text, in the converter and in
// engines, and the padding would make "Bone01" unfindable.
inline void CopyTrimmedName(const uint8_t* p, char* out, uint32_t width) {
  CopyName(p, out, width);
  size_t length = std::strlen(out);
  while (length > 0 && (out[length - 1] == ' ' || out[length - 1] == '\t')) out[--length] = '\0';
}

inline bool ReadName(Cursor* cursor, char* out, uint32_t width) {
  if (!Has(cursor, width)) return false;
  CopyName(cursor->position, out, width);
  return Skip(cursor, width);
}

// Reads the 32-byte chunk header. False when fewer than the needed bytes remain
// (the id is read first, so a short buffer fails before anything else).
inline bool ReadChunkHeader(Cursor* cursor, ChunkHeader* header) {
  return ReadName(cursor, header->chunkId, kChunkIdSize) && ReadInt32(cursor, &header->reserved) &&
         ReadInt32(cursor, &header->dataSize) && ReadInt32(cursor, &header->dataCount);
}

// True when the compared leading bytes of the header's id equal `id`.
inline bool IdMatches(const ChunkHeader* header, ChunkId id) {
  return id.compared <= kChunkIdSize && std::memcmp(header->chunkId, id.text, id.compared) == 0;
}

// True when `count` records of `recordSize` bytes fit in what remains.
// A negative count never fits; the product is formed in 64 bits, so it cannot wrap.
inline bool RecordsFit(const Cursor* cursor, int32_t count, uint32_t recordSize) {
  return count >= 0 && static_cast<uint64_t>(count) * recordSize <= cursor->remaining;
}

}  // namespace om::actorx
