#include "psk_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

namespace ax = om::actorx;
using om::bytes::LoadF32LE;
using om::bytes::LoadI32LE;
using om::bytes::LoadU16LE;
using om::bytes::LoadU32LE;

// The chunks the reader keeps, with the failure codes of each.
enum PskKind { kPoints, kWedges, kFaces, kMaterials, kBones, kWeights, kKindCount };

struct PskChunkRule {
  ax::ChunkId id;
  uint32_t recordSize;
  int idCode;          // the chunk is missing (or not where the classic order wants it)
  int sizeCode;        // its record size is wrong
  int allocationCode;  // its count is negative, or its array cannot be allocated
};

const PskChunkRule kRules[kKindCount] = {
    {ax::kPskPointsId, ax::kPskPointRecordSize, 127, 128, 132},
    {ax::kPskWedgesId, ax::kPskWedgeRecordSize, 141, 142, 146},
    {ax::kPskFacesId, ax::kPskFaceRecordSize, 156, 157, 161},
    {ax::kPskMaterialsId, ax::kPskMaterialRecordSize, 172, 173, 177},
    {ax::kPskBonesId, ax::kPskBoneRecordSize, 195, 196, 200},
    {ax::kPskWeightsId, ax::kPskWeightRecordSize, 210, 211, 215},
};
const int kHeaderIdCode = 123;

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

// One chunk found by the directory pass: where its records start and how many.
struct ChunkEntry {
  bool present;
  uint32_t number;  // in file order, from 1 (the file header is chunk 1)
  char id[ax::kChunkIdSize + 1];
  uint32_t recordSize;
  uint32_t count;
  uint64_t records;  // byte offset of the first record
};

struct Directory {
  ChunkEntry chunk[kKindCount];
};

// "chunk 3 VTXW0000 record 2", naming where a record check failed.
std::string RecordPlace(const ChunkEntry& chunk, uint32_t record) {
  return "chunk " + std::to_string(chunk.number) + " " + ax::PrintableId(chunk.id) + " record " +
         std::to_string(record);
}

bool RecordFault(ax::ReadError* error, int code, const ChunkEntry& chunk, uint32_t record, const std::string& what) {
  return ax::Fail(error, ax::Failure::kParse, code, chunk.number, chunk.id, record,
                  chunk.records + uint64_t{record} * chunk.recordSize,
                  ax::Text("%s: %s", RecordPlace(chunk, record).c_str(), what.c_str()));
}

// Reads the next chunk header; a file that ends inside it fails the load.
bool NextHeader(ax::Cursor* cursor, uint32_t number, ax::ChunkHeader* header, ax::ReadError* error) {
  uint64_t at = ax::Offset(cursor);
  if (ax::ReadChunkHeader(cursor, header)) return true;
  return ax::Fail(error, ax::Failure::kLoad, 0, number, nullptr, -1, at,
                  ax::Text("chunk %u: the file ends inside its header, %llu of 32 bytes at byte %llu", number,
                           static_cast<unsigned long long>(cursor->remaining), static_cast<unsigned long long>(at)));
}

// Checks a kept chunk's record size and count against what remains, records
// it in the directory and steps over its records.
bool EnterChunk(ax::Cursor* cursor, const ax::ChunkHeader& header, uint32_t number, PskKind kind, Directory* directory,
                ax::ReadError* error) {
  const PskChunkRule& rule = kRules[kind];
  const std::string id = ax::PrintableId(header.chunkId);
  const uint64_t at = ax::Offset(cursor) - ax::kChunkHeaderSize;
  if (header.dataSize != static_cast<int32_t>(rule.recordSize)) {
    return ax::Fail(error, ax::Failure::kParse, rule.sizeCode, number, header.chunkId, -1, at,
                    ax::Text("chunk %u %s has records of %d bytes, expected %u", number, id.c_str(), header.dataSize,
                             rule.recordSize));
  }
  if (header.dataCount < 0) {
    return ax::Fail(error, ax::Failure::kParse, rule.allocationCode, number, header.chunkId, -1, at,
                    ax::Text("chunk %u %s has a negative record count %d", number, id.c_str(), header.dataCount));
  }
  if (!ax::RecordsFit(cursor, header.dataCount, rule.recordSize)) {
    return ax::Fail(
        error, ax::Failure::kLoad, 0, number, header.chunkId, -1, at,
        ax::Text("chunk %u %s announces %d records of %u bytes, but the file ends %llu bytes after its header", number,
                 id.c_str(), header.dataCount, rule.recordSize, static_cast<unsigned long long>(cursor->remaining)));
  }
  ChunkEntry& entry = directory->chunk[kind];
  entry.present = true;
  entry.number = number;
  std::memcpy(entry.id, header.chunkId, sizeof entry.id);
  entry.recordSize = rule.recordSize;
  entry.count = static_cast<uint32_t>(header.dataCount);
  entry.records = ax::Offset(cursor);
  ax::Skip(cursor, uint64_t{entry.count} * entry.recordSize);
  return true;
}

// Pass 1: the chunk headers, in the classic order (points, wedges, faces,
// materials, bones, weights after the file header); bytes after the weight
// records are not looked at.
bool ReadDirectory(ax::Cursor* cursor, Directory* directory, ax::ReadError* error) {
  ax::ChunkHeader header;
  if (!NextHeader(cursor, 1, &header, error)) return false;
  if (!ax::IdMatches(&header, ax::kPskHeaderId)) {
    return ax::Fail(
        error, ax::Failure::kParse, kHeaderIdCode, 1, header.chunkId, -1, 0,
        ax::Text("chunk 1 is %s, expected %s", ax::PrintableId(header.chunkId).c_str(), ax::kPskHeaderId.text));
  }
  for (int kind = 0; kind < kKindCount; ++kind) {
    const uint32_t number = static_cast<uint32_t>(kind) + 2;
    const uint64_t at = ax::Offset(cursor);
    if (!NextHeader(cursor, number, &header, error)) return false;
    if (!ax::IdMatches(&header, kRules[kind].id)) {
      return ax::Fail(error, ax::Failure::kParse, kRules[kind].idCode, number, header.chunkId, -1, at,
                      ax::Text("chunk %u is %s, expected %s", number, ax::PrintableId(header.chunkId).c_str(),
                               kRules[kind].id.text));
    }
    if (!EnterChunk(cursor, header, number, static_cast<PskKind>(kind), directory, error)) return false;
  }
  return true;
}

// Allocates the array of a chunk's records; a chunk of no records leaves it null.
template <typename T>
bool Allocate(const ChunkEntry& chunk, PskKind kind, T** array, uint32_t* count, ax::ReadError* error) {
  *count = chunk.count;
  if (chunk.count == 0) return true;
  if (uint64_t{chunk.count} > SIZE_MAX / sizeof(T))
    *array = nullptr;
  else
    *array = static_cast<T*>(std::malloc(size_t{chunk.count} * sizeof(T)));
  if (*array) return true;
  *count = 0;
  return ax::Fail(
      error, ax::Failure::kParse, kRules[kind].allocationCode, chunk.number, chunk.id, -1,
      chunk.records - ax::kChunkHeaderSize,
      ax::Text("chunk %u %s: no memory for %u records", chunk.number, ax::PrintableId(chunk.id).c_str(), chunk.count));
}

// Pass 2: every kept chunk into its raw array, fields as stored.
bool ParseChunks(const uint8_t* bytes, const Directory& d, PskData* psk, ax::ReadError* error) {
  const ChunkEntry& points = d.chunk[kPoints];
  if (!Allocate(points, kPoints, &psk->points, &psk->pointCount, error)) return false;
  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    const uint8_t* r = bytes + points.records + uint64_t{i} * points.recordSize;
    psk->points[i] =
        PskPoint{LoadF32LE(r + ax::kPskPointX), LoadF32LE(r + ax::kPskPointY), LoadF32LE(r + ax::kPskPointZ)};
  }

  const ChunkEntry& wedges = d.chunk[kWedges];
  if (!Allocate(wedges, kWedges, &psk->wedges, &psk->wedgeCount, error)) return false;
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    const uint8_t* r = bytes + wedges.records + uint64_t{i} * wedges.recordSize;
    PskWedge& w = psk->wedges[i];
    w.pointIndex = LoadU16LE(r + ax::kPskWedgePoint);
    w.u = LoadF32LE(r + ax::kPskWedgeU);
    w.v = LoadF32LE(r + ax::kPskWedgeV);
    w.materialIndex = r[ax::kPskWedgeMaterial];
  }

  const ChunkEntry& faces = d.chunk[kFaces];
  if (!Allocate(faces, kFaces, &psk->faces, &psk->faceCount, error)) return false;
  for (uint32_t i = 0; i < psk->faceCount; ++i) {
    const uint8_t* r = bytes + faces.records + uint64_t{i} * faces.recordSize;
    PskFace& f = psk->faces[i];
    for (int corner = 0; corner < 3; ++corner) f.wedgeIndex[corner] = LoadU16LE(r + ax::kPskFaceWedges + 2 * corner);
    f.materialIndex = r[ax::kPskFaceMaterial];
  }

  const ChunkEntry& materials = d.chunk[kMaterials];
  if (!Allocate(materials, kMaterials, &psk->materials, &psk->materialCount, error)) return false;
  for (uint32_t i = 0; i < psk->materialCount; ++i) {
    const uint8_t* r = bytes + materials.records + uint64_t{i} * materials.recordSize;
    ax::CopyName(r + ax::kPskMaterialName, psk->materials[i].name, ax::kNameSize);
  }

  const ChunkEntry& bones = d.chunk[kBones];
  if (!Allocate(bones, kBones, &psk->bones, &psk->boneCount, error)) return false;
  for (uint32_t i = 0; i < psk->boneCount; ++i) {
    const uint8_t* r = bytes + bones.records + uint64_t{i} * bones.recordSize;
    PskBone& b = psk->bones[i];
    ax::CopyName(r + ax::kPskBoneName, b.name, ax::kNameSize);
    b.parentIndex = LoadI32LE(r + ax::kPskBoneParent);
    for (int k = 0; k < 4; ++k) b.rotation[k] = LoadF32LE(r + ax::kPskBoneRotation + 4 * k);
    for (int k = 0; k < 3; ++k) b.position[k] = LoadF32LE(r + ax::kPskBonePosition + 4 * k);
  }

  const ChunkEntry& weights = d.chunk[kWeights];
  if (!Allocate(weights, kWeights, &psk->weights, &psk->weightCount, error)) return false;
  for (uint32_t i = 0; i < psk->weightCount; ++i) {
    const uint8_t* r = bytes + weights.records + uint64_t{i} * weights.recordSize;
    PskWeight& w = psk->weights[i];
    w.weight = LoadF32LE(r + ax::kPskWeightValue);
    w.pointIndex = LoadU32LE(r + ax::kPskWeightPoint);
    w.boneIndex = LoadU32LE(r + ax::kPskWeightBone);
  }
  return true;
}

// Pass 3: every cross-reference and value check, in the classic order: wedge
// points, face wedges (corner by corner), wedge then face materials, bone
// parents, then each weight's bone, point and value.
bool Validate(const Directory& d, const PskData* psk, ax::ReadError* error) {
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    const PskWedge& w = psk->wedges[i];
    if (w.pointIndex >= psk->pointCount) {
      return RecordFault(
          error, kWedgePointOutOfRange, d.chunk[kWedges], i,
          ax::Text("point index %u is not below the point count %u", unsigned{w.pointIndex}, psk->pointCount));
    }
  }
  for (uint32_t i = 0; i < psk->faceCount; ++i) {
    const PskFace& f = psk->faces[i];
    for (int corner = 0; corner < 3; ++corner) {
      if (f.wedgeIndex[corner] >= psk->wedgeCount) {
        return RecordFault(error, kFaceWedgeOutOfRange + corner, d.chunk[kFaces], i,
                           ax::Text("wedge index %u of corner %d is not below the wedge count %u",
                                    unsigned{f.wedgeIndex[corner]}, corner + 1, psk->wedgeCount));
      }
    }
  }
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    if (psk->wedges[i].materialIndex >= psk->materialCount) {
      return RecordFault(error, kWedgeMaterialOutOfRange, d.chunk[kWedges], i,
                         ax::Text("material index %u is not below the material count %u",
                                  unsigned{psk->wedges[i].materialIndex}, psk->materialCount));
    }
  }
  for (uint32_t i = 0; i < psk->faceCount; ++i) {
    if (psk->faces[i].materialIndex >= psk->materialCount) {
      return RecordFault(error, kFaceMaterialOutOfRange, d.chunk[kFaces], i,
                         ax::Text("material index %u is not below the material count %u",
                                  unsigned{psk->faces[i].materialIndex}, psk->materialCount));
    }
  }
  // Bone 0 is the only root: its parent field is not used (exporters write 0
  // or -1 there), so it only has to stay below the bone count compared as
  // signed. Every later bone needs a parent in 0 .. i-1.
  for (uint32_t i = 0; i < psk->boneCount; ++i) {
    const int32_t parent = psk->bones[i].parentIndex;
    if (static_cast<int64_t>(parent) >= static_cast<int64_t>(psk->boneCount)) {
      return RecordFault(error, kBoneParentOutOfRange, d.chunk[kBones], i,
                         ax::Text("parent index %d is not below the bone count %u", parent, psk->boneCount));
    }
    if (i > 0 && (parent < 0 || static_cast<uint32_t>(parent) >= i)) {
      return RecordFault(error, kBoneParentNotBefore, d.chunk[kBones], i,
                         ax::Text("parent index %d does not come before the bone", parent));
    }
  }
  for (uint32_t i = 0; i < psk->weightCount; ++i) {
    const PskWeight& w = psk->weights[i];
    const ChunkEntry& chunk = d.chunk[kWeights];
    if (w.boneIndex >= psk->boneCount) {
      return RecordFault(error, kWeightBoneOutOfRange, chunk, i,
                         ax::Text("bone index %u is not below the bone count %u", w.boneIndex, psk->boneCount));
    }
    if (w.pointIndex >= psk->pointCount) {
      return RecordFault(error, kWeightPointOutOfRange, chunk, i,
                         ax::Text("point index %u is not below the point count %u", w.pointIndex, psk->pointCount));
    }
    if (!(w.weight > 0.0f)) {  // NaN fails here too
      return RecordFault(error, kWeightNotPositive, chunk, i, ax::Text("weight %.9g is not above 0", double{w.weight}));
    }
    if (w.weight > 1.0f) {
      return RecordFault(error, kWeightAboveOne, chunk, i, ax::Text("weight %.9g is above 1", double{w.weight}));
    }
  }
  return true;
}

}  // namespace

bool ReadPsk(const uint8_t* bytes, uint64_t size, PskData* psk, ax::ReadError* error) {
  std::memset(psk, 0, sizeof *psk);
  ax::Cursor cursor = ax::Start(bytes, size);
  Directory directory = {};
  return ReadDirectory(&cursor, &directory, error) && ParseChunks(bytes, directory, psk, error) &&
         Validate(directory, psk, error);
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
