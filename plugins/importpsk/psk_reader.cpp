#include "psk_reader.h"

#include <cstdlib>
#include <cstring>

#include "om_actorx.h"
#include "om_fatal.h"

namespace {

// Chunk ids, record sizes and failure codes of the fixed chunk sequence.
struct PskChunkRule {
  const char* id;
  uint32_t idLength;    // bytes of the id that must match
  uint32_t recordSize;  // 0: not checked (the file header)
  int idCode;
  int sizeCode;
  int allocationCode;
};

const PskChunkRule kHeaderChunk = {kPskHeaderId, 8, 0, 123, 0, 0};
const PskChunkRule kPointChunk = {kPskPointsId, 8, kPskPointRecordSize, 127, 128, 132};
const PskChunkRule kWedgeChunk = {kPskWedgesId, 8, kPskWedgeRecordSize, 141, 142, 146};
const PskChunkRule kFaceChunk = {kPskFacesId, 8, kPskFaceRecordSize, 156, 157, 161};
const PskChunkRule kMaterialChunk = {kPskMaterialsId, 8, kPskMaterialRecordSize, 172, 173, 177};
const PskChunkRule kBoneChunk = {kPskBonesId, 8, kPskBoneRecordSize, 195, 196, 200};
const PskChunkRule kWeightChunk = {kPskWeightsId, 10, kPskWeightRecordSize, 210, 211, 215};

enum PskRecordCode {
  kWedgePointOutOfRange = 151,
  kFaceWedgeOutOfRange = 165,  // + corner (0, 1, 2)
  kWedgeMaterialOutOfRange = 185,
  kFaceMaterialOutOfRange = 190,
  kBoneParentOutOfRange = 204,
  kBoneParentNotBefore = 205,
  kWeightBoneOutOfRange = 221,
  kWeightPointOutOfRange = 222,
  kWeightNotPositive = 223,
  kWeightAboveOne = 224,
};

[[noreturn]] void ParseFailed(int code) { OmFatal("PSK parse failed: %i\n", code); }
[[noreturn]] void LoadFailed() { OmFatal("PSK load failed\n"); }

// Reads one value or fails the load: every read of the reader goes through these.
void Need(bool ok) {
  if (!ok) LoadFailed();
}

// Reads and checks the chunk header, then allocates the chunk's array of
// `elementSize`-byte records. A negative count, or one whose array size would
// not fit in memory, is an allocation failure of the chunk; a count whose
// records cannot fit in the remaining bytes fails the load before allocating.
void* BeginChunk(ActorXCursor* cursor, const PskChunkRule& rule, size_t elementSize, uint32_t* count) {
  ActorXChunkHeader header;
  Need(ActorXReadChunkHeader(cursor, &header));
  if (!ActorXChunkIdMatches(&header, rule.id, rule.idLength)) ParseFailed(rule.idCode);
  if (rule.recordSize == 0) return nullptr;  // the file header: size and count ignored
  if (header.dataSize != static_cast<int32_t>(rule.recordSize)) ParseFailed(rule.sizeCode);
  if (header.dataCount < 0) ParseFailed(rule.allocationCode);
  if (!ActorXRecordsFit(cursor, header.dataCount, rule.recordSize)) LoadFailed();
  *count = static_cast<uint32_t>(header.dataCount);
  if (*count == 0) return nullptr;
  if (static_cast<uint64_t>(*count) > SIZE_MAX / elementSize) ParseFailed(rule.allocationCode);
  void* array = std::malloc(static_cast<size_t>(*count) * elementSize);
  if (!array) ParseFailed(rule.allocationCode);
  return array;
}

void ReadPoints(ActorXCursor* cursor, PskData* psk) {
  psk->points = static_cast<PskPoint*>(BeginChunk(cursor, kPointChunk, sizeof(PskPoint), &psk->pointCount));
  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    PskPoint& p = psk->points[i];
    Need(ActorXReadFloat(cursor, &p.x) && ActorXReadFloat(cursor, &p.y) && ActorXReadFloat(cursor, &p.z));
  }
}

void ReadWedges(ActorXCursor* cursor, PskData* psk) {
  psk->wedges = static_cast<PskWedge*>(BeginChunk(cursor, kWedgeChunk, sizeof(PskWedge), &psk->wedgeCount));
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    PskWedge& w = psk->wedges[i];
    Need(ActorXReadUInt16(cursor, &w.pointIndex) && ActorXSkip(cursor, 2) && ActorXReadFloat(cursor, &w.u) &&
         ActorXReadFloat(cursor, &w.v) && ActorXReadUInt8(cursor, &w.materialIndex) && ActorXSkip(cursor, 3));
    if (w.pointIndex >= psk->pointCount) ParseFailed(kWedgePointOutOfRange);
  }
}

void ReadFaces(ActorXCursor* cursor, PskData* psk) {
  psk->faces = static_cast<PskFace*>(BeginChunk(cursor, kFaceChunk, sizeof(PskFace), &psk->faceCount));
  for (uint32_t i = 0; i < psk->faceCount; ++i) {
    PskFace& f = psk->faces[i];
    Need(ActorXReadUInt16(cursor, &f.wedgeIndex[0]) && ActorXReadUInt16(cursor, &f.wedgeIndex[1]) &&
         ActorXReadUInt16(cursor, &f.wedgeIndex[2]) && ActorXReadUInt8(cursor, &f.materialIndex) &&
         ActorXSkip(cursor, 1 + 4));
    for (int corner = 0; corner < 3; ++corner) {
      if (f.wedgeIndex[corner] >= psk->wedgeCount) ParseFailed(kFaceWedgeOutOfRange + corner);
    }
  }
}

void ReadMaterials(ActorXCursor* cursor, PskData* psk) {
  psk->materials =
      static_cast<PskMaterial*>(BeginChunk(cursor, kMaterialChunk, sizeof(PskMaterial), &psk->materialCount));
  for (uint32_t i = 0; i < psk->materialCount; ++i) {
    Need(ActorXReadName(cursor, psk->materials[i].name, kPskNameSize) && ActorXSkip(cursor, 6 * 4));
  }
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    if (psk->wedges[i].materialIndex >= psk->materialCount) ParseFailed(kWedgeMaterialOutOfRange);
  }
  for (uint32_t i = 0; i < psk->faceCount; ++i) {
    if (psk->faces[i].materialIndex >= psk->materialCount) ParseFailed(kFaceMaterialOutOfRange);
  }
}

// Bone 0 is the only root: its parent field is not used (exporters write 0 or
// -1 there), so it only has to stay below the bone count compared as signed.
// Every later bone needs a parent in 0 .. i-1.
void ReadBones(ActorXCursor* cursor, PskData* psk) {
  psk->bones = static_cast<PskBone*>(BeginChunk(cursor, kBoneChunk, sizeof(PskBone), &psk->boneCount));
  for (uint32_t i = 0; i < psk->boneCount; ++i) {
    PskBone& b = psk->bones[i];
    Need(ActorXReadName(cursor, b.name, kPskNameSize) && ActorXSkip(cursor, 4 + 4) &&
         ActorXReadInt32(cursor, &b.parentIndex));
    for (float& r : b.rotation) Need(ActorXReadFloat(cursor, &r));
    for (float& p : b.position) Need(ActorXReadFloat(cursor, &p));
    Need(ActorXSkip(cursor, 16));
    if (static_cast<int64_t>(b.parentIndex) >= static_cast<int64_t>(psk->boneCount)) ParseFailed(kBoneParentOutOfRange);
    if (i > 0 && (b.parentIndex < 0 || static_cast<uint32_t>(b.parentIndex) >= i)) ParseFailed(kBoneParentNotBefore);
  }
}

void ReadWeights(ActorXCursor* cursor, PskData* psk) {
  psk->weights = static_cast<PskWeight*>(BeginChunk(cursor, kWeightChunk, sizeof(PskWeight), &psk->weightCount));
  for (uint32_t i = 0; i < psk->weightCount; ++i) {
    PskWeight& w = psk->weights[i];
    Need(ActorXReadFloat(cursor, &w.weight) && ActorXReadUInt32(cursor, &w.pointIndex) &&
         ActorXReadUInt32(cursor, &w.boneIndex));
    if (w.boneIndex >= psk->boneCount) ParseFailed(kWeightBoneOutOfRange);
    if (w.pointIndex >= psk->pointCount) ParseFailed(kWeightPointOutOfRange);
    if (!(w.weight > 0.0f)) ParseFailed(kWeightNotPositive);  // NaN fails here too
    if (w.weight > 1.0f) ParseFailed(kWeightAboveOne);
  }
}

}  // namespace

void ReadPsk(const uint8_t* bytes, uint64_t size, PskData* psk) {
  std::memset(psk, 0, sizeof *psk);
  ActorXCursor cursor = ActorXStart(bytes, size);
  uint32_t ignored = 0;
  BeginChunk(&cursor, kHeaderChunk, 1, &ignored);
  ReadPoints(&cursor, psk);
  ReadWedges(&cursor, psk);
  ReadFaces(&cursor, psk);
  ReadMaterials(&cursor, psk);
  ReadBones(&cursor, psk);
  ReadWeights(&cursor, psk);
}

void ReleasePsk(PskData* psk) {
  std::free(psk->points);
  std::free(psk->wedges);
  std::free(psk->faces);
  std::free(psk->materials);
  std::free(psk->bones);
  std::free(psk->weights);
  std::free(psk->pointWeights);
  std::free(psk->boneUse);
  std::free(psk->wedgeUse);
  std::memset(psk, 0, sizeof *psk);
}
