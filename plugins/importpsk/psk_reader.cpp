#include "psk_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actorx_directory.h"

namespace {

namespace ax = om::actorx;
using om::bytes::LoadF32LE;
using om::bytes::LoadI32LE;
using om::bytes::LoadU16LE;
using om::bytes::LoadU32LE;

// The chunks the reader keeps, with the failure codes of each.
enum PskKind { kPoints, kWedges, kFaces, kMaterials, kBones, kWeights, kNormals, kKindCount };
const int kRequiredKinds = kWeights;  // points .. bones must be present

struct PskChunkRule {
  ax::ChunkId id;
  uint32_t recordSize;
  int idCode;          // the chunk is missing
  int sizeCode;        // its record size matches none of its layouts
  int allocationCode;  // its count is negative, or its array cannot be allocated
};

const PskChunkRule kRules[kKindCount] = {
    {ax::kPskPointsId, ax::kPskPointRecordSize, 127, 128, 132},
    {ax::kPskWedgesId, ax::kPskWedgeRecordSize, 141, 142, 146},
    {ax::kPskFacesId, ax::kPskFaceRecordSize, 156, 157, 161},
    {ax::kPskMaterialsId, ax::kPskMaterialRecordSize, 172, 173, 177},
    {ax::kPskBonesId, ax::kPskBoneRecordSize, 195, 196, 200},
    {ax::kPskWeightsId, ax::kPskWeightRecordSize, 210, 211, 215},
    // Normals are optional: a wrong record size skips them with a warning and
    // a negative count is treated as in a skipped chunk; only an allocation
    // failure gives a code, that of the points.
    {ax::kPskNormalsId, ax::kPskNormalRecordSize, 0, 0, 132},
};
// The 32-bit form of the faces shares the faces' codes.
const PskChunkRule kWideFaceRule = {ax::kPskWideFacesId, ax::kPskWideFaceRecordSize, 156, 157, 161};
const int kHeaderIdCode = 123;

// Chunks that are read past with a warning: what they carry has no place in
// the project's resources.
struct SkippedChunk {
  ax::ChunkId id;
  const char* what;
  bool silentWhenEmpty;
};
const SkippedChunk kSkipped[] = {
    {ax::kPskColorsId, "vertex colours are not kept", false},
    {ax::kPskExtraUvsId, "extra texture coordinates are not kept", false},
    {ax::kPskMorphInfoId, "morph targets are not kept", true},
    {ax::kPskMorphDataId, "morph targets are not kept", true},
};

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

// Face material bytes address materials 0-255; a wedge's material index
// above that could never be used by a face.
const uint32_t kLargestFaceMaterial = 255;

// One chunk found by the directory pass: where its records start and how many.
struct ChunkEntry {
  bool present;
  bool wide;        // faces: FACE3200 (32-bit wedge indices)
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

// Which kept kind the header's id names (faces in either form), or -1.
int KindOf(const ax::ChunkHeader& header, bool* wideFaces) {
  *wideFaces = false;
  if (ax::IdMatches(&header, ax::kPskWideFacesId)) {
    *wideFaces = true;
    return kFaces;
  }
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (ax::IdMatches(&header, kRules[kind].id)) return kind;
  }
  return -1;
}

class DirectoryPass {
 public:
  DirectoryPass(ax::ChunkWalk* walk, Directory* directory, ax::ReadError* error, std::vector<std::string>* warnings)
      : walk_(walk), directory_(directory), error_(error), warnings_(warnings) {}

  // Pass 1: the chunk headers. The file header comes first; after it the
  // chunks may come in any order, each once. Kept chunks have their record
  // size and count checked against what remains; other chunks are stepped
  // over by size times count with a warning. Bytes too few for a header at
  // the end are ignored once the classic chunks are all there.
  bool Run() {
    ax::ChunkHeader header;
    if (!NextHeader(&header)) return false;
    if (!ax::IdMatches(&header, ax::kPskHeaderId)) {
      return ax::Fail(
          error_, ax::Failure::kParse, kHeaderIdCode, 1, header.chunkId, -1, 0,
          ax::Text("chunk 1 is %s, expected %s", ax::PrintableId(header.chunkId).c_str(), ax::kPskHeaderId.text));
    }
    while (walk_->Remaining() != 0) {
      if (walk_->Remaining() < ax::kChunkHeaderSize && ClassicComplete()) break;
      if (!NextHeader(&header)) return false;
      bool wide = false;
      int kind = KindOf(header, &wide);
      bool ok = kind >= 0 ? Keep(header, static_cast<PskKind>(kind), wide) : Skip(header);
      if (!ok) return false;
      if (stop_) break;
    }
    for (int kind = 0; kind < kRequiredKinds; ++kind) {
      if (directory_->chunk[kind].present) continue;
      return ax::Fail(error_, ax::Failure::kParse, kRules[kind].idCode, 0, nullptr, -1, walk_->Position(),
                      ax::Text("the file has no %s chunk", kRules[kind].id.text));
    }
    return true;
  }

 private:
  // Trailing bytes are tolerated after the classic chunk set, weights
  // included, as classic files always were; a file without weights that ends
  // inside a header is taken as cut short.
  bool ClassicComplete() const {
    for (int kind = 0; kind <= kWeights; ++kind) {
      if (!directory_->chunk[kind].present) return false;
    }
    return true;
  }

  // Reads the next chunk header; a file that ends inside it fails the load.
  bool NextHeader(ax::ChunkHeader* header) {
    ax::ChunkEntry entry;
    const bool read = walk_->Next(&entry);
    start_ = entry.start;
    number_ = entry.number;
    *header = entry.header;
    if (read) return true;
    return ax::Fail(
        error_, ax::Failure::kLoad, 0, number_, nullptr, -1, start_,
        ax::Text("chunk %u: the file ends inside its header, %llu of 32 bytes at byte %llu", number_,
                 static_cast<unsigned long long>(walk_->Remaining()), static_cast<unsigned long long>(start_)));
  }

  std::string Name(const ax::ChunkHeader& header) const {
    return "chunk " + std::to_string(number_) + " " + ax::PrintableId(header.chunkId);
  }

  bool Keep(const ax::ChunkHeader& header, PskKind kind, bool wide) {
    const PskChunkRule& rule = wide ? kWideFaceRule : kRules[kind];
    const std::string name = Name(header);
    ChunkEntry& entry = directory_->chunk[kind];
    if (entry.present) {
      return ax::Fail(error_, ax::Failure::kLoad, 0, number_, header.chunkId, -1, start_,
                      ax::Text("%s: a second %s chunk (the first is chunk %u)", name.c_str(),
                               kind == kFaces ? "face" : ax::PrintableId(header.chunkId).c_str(), entry.number));
    }
    if (header.dataSize != static_cast<int32_t>(rule.recordSize)) {
      if (kind == kNormals) {
        warnings_->push_back(
            ax::Text("%s skipped: records of %d bytes, expected %u", name.c_str(), header.dataSize, rule.recordSize));
        return Skip(header, true);
      }
      return ax::Fail(
          error_, ax::Failure::kParse, rule.sizeCode, number_, header.chunkId, -1, start_,
          ax::Text("%s has records of %d bytes, expected %u", name.c_str(), header.dataSize, rule.recordSize));
    }
    if (header.dataCount < 0) {
      if (kind == kNormals) return Skip(header);  // optional: fails the load as any chunk that cannot be skipped
      return ax::Fail(error_, ax::Failure::kParse, rule.allocationCode, number_, header.chunkId, -1, start_,
                      ax::Text("%s has a negative record count %d", name.c_str(), header.dataCount));
    }
    if (static_cast<uint64_t>(header.dataCount) * rule.recordSize > walk_->Remaining()) {
      return ax::Fail(
          error_, ax::Failure::kLoad, 0, number_, header.chunkId, -1, start_,
          ax::Text("%s announces %d records of %u bytes each, but the file ends %llu bytes after its header",
                   name.c_str(), header.dataCount, rule.recordSize,
                   static_cast<unsigned long long>(walk_->Remaining())));
    }
    entry.present = true;
    entry.wide = wide;
    entry.number = number_;
    std::memcpy(entry.id, header.chunkId, sizeof entry.id);
    entry.recordSize = rule.recordSize;
    entry.count = static_cast<uint32_t>(header.dataCount);
    entry.records = walk_->Position();
    walk_->Step(uint64_t{entry.count} * entry.recordSize);
    return true;
  }

  // Steps over a chunk that is not kept. One that runs past the end of the
  // file fails the load, unless the classic chunks were all found: then it is
  // taken as trailing bytes, and the rest of the file is ignored.
  bool Skip(const ax::ChunkHeader& header, bool warned = false) {
    const std::string name = Name(header);
    if (!walk_->StepAnnounced(ax::ChunkEntry{number_, start_, 0, header})) {
      if (ClassicComplete()) {
        warnings_->push_back(ax::Text("%s at byte %llu runs past the end of the file; the rest of the file is ignored",
                                      name.c_str(), static_cast<unsigned long long>(start_)));
        stop_ = true;
        return true;
      }
      return ax::Fail(
          error_, ax::Failure::kLoad, 0, number_, header.chunkId, -1, start_,
          ax::Text("%s announces %d records of %d bytes each, but the file ends %llu bytes after its header",
                   name.c_str(), header.dataCount, header.dataSize,
                   static_cast<unsigned long long>(walk_->Remaining())));
    }
    if (warned) return true;
    for (const SkippedChunk& skipped : kSkipped) {
      if (!ax::IdMatches(&header, skipped.id)) continue;
      if (header.dataCount == 0 && skipped.silentWhenEmpty) return true;
      warnings_->push_back(ax::Text("%s with %d record%s skipped: %s", name.c_str(), header.dataCount,
                                    header.dataCount == 1 ? "" : "s", skipped.what));
      return true;
    }
    warnings_->push_back(ax::Text("%s with %d record%s skipped: unknown chunk", name.c_str(), header.dataCount,
                                  header.dataCount == 1 ? "" : "s"));
    return true;
  }

  ax::ChunkWalk* walk_;
  Directory* directory_;
  ax::ReadError* error_;
  std::vector<std::string>* warnings_;
  uint32_t number_ = 0;
  uint64_t start_ = 0;
  bool stop_ = false;
};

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

// Allocates a chunk's array and decodes every record into it with
// decode(record bytes, element).
template <typename T, typename Decode>
bool ParseRecords(const uint8_t* bytes, const Directory& d, PskKind kind, T** array, uint32_t* count,
                  ax::ReadError* error, Decode&& decode) {
  const ChunkEntry& chunk = d.chunk[kind];
  if (!Allocate(chunk, kind, array, count, error)) return false;
  for (uint32_t i = 0; i < *count; ++i) decode(bytes + chunk.records + uint64_t{i} * chunk.recordSize, &(*array)[i]);
  return true;
}

// Point and normal records.
void DecodePoint(const uint8_t* r, PskPoint* p) {
  *p = PskPoint{LoadF32LE(r + ax::kPskPointX), LoadF32LE(r + ax::kPskPointY), LoadF32LE(r + ax::kPskPointZ)};
}

void DecodeMaterial(const uint8_t* r, PskMaterial* m) {
  ax::CopyTrimmedName(r + ax::kPskMaterialName, m->name, ax::kNameSize);
}

void DecodeBone(const uint8_t* r, PskBone* b) {
  ax::CopyTrimmedName(r + ax::kPskBoneName, b->name, ax::kNameSize);
  b->parentIndex = LoadI32LE(r + ax::kPskBoneParent);
  for (int k = 0; k < 4; ++k) b->rotation[k] = LoadF32LE(r + ax::kPskBoneRotation + 4 * k);
  for (int k = 0; k < 3; ++k) b->position[k] = LoadF32LE(r + ax::kPskBonePosition + 4 * k);
}

void DecodeWeight(const uint8_t* r, PskWeight* w) {
  w->weight = LoadF32LE(r + ax::kPskWeightValue);
  w->pointIndex = LoadU32LE(r + ax::kPskWeightPoint);
  w->boneIndex = LoadU32LE(r + ax::kPskWeightBone);
}

// Pass 2: every kept chunk into its raw array, fields as stored.
bool ParseChunks(const uint8_t* bytes, const Directory& d, PskData* psk, ax::ReadError* error) {
  if (!ParseRecords(bytes, d, kPoints, &psk->points, &psk->pointCount, error, DecodePoint)) return false;

  // Up to 65,536 points only the low 16 bits of a wedge's point index count
  // (classic files may leave junk in the padding after them); above that the
  // index is 32 bits wide. The material index is the byte at offset 12,
  // unless the file has more points or materials than the classic layout can
  // address: then it is read 32 bits wide, so one above 255 is seen.
  const bool widePoints = psk->pointCount > ax::kPskWedgeShortPointLimit;
  const bool wideMaterials = widePoints || d.chunk[kMaterials].count > kLargestFaceMaterial + 1;
  const bool wedgesRead =
      ParseRecords(bytes, d, kWedges, &psk->wedges, &psk->wedgeCount, error, [&](const uint8_t* r, PskWedge* w) {
        w->pointIndex = widePoints ? LoadU32LE(r + ax::kPskWedgePoint) : LoadU16LE(r + ax::kPskWedgePoint);
        w->u = LoadF32LE(r + ax::kPskWedgeU);
        w->v = LoadF32LE(r + ax::kPskWedgeV);
        w->materialIndex = wideMaterials ? LoadU32LE(r + ax::kPskWedgeMaterial) : r[ax::kPskWedgeMaterial];
      });
  if (!wedgesRead) return false;

  const bool wideFaces = d.chunk[kFaces].wide;
  const bool facesRead =
      ParseRecords(bytes, d, kFaces, &psk->faces, &psk->faceCount, error, [&](const uint8_t* r, PskFace* f) {
        if (wideFaces) {
          for (int corner = 0; corner < 3; ++corner)
            f->wedgeIndex[corner] = LoadU32LE(r + ax::kPskWideFaceWedges + 4 * corner);
          f->materialIndex = r[ax::kPskWideFaceMaterial];
        } else {
          for (int corner = 0; corner < 3; ++corner)
            f->wedgeIndex[corner] = LoadU16LE(r + ax::kPskFaceWedges + 2 * corner);
          f->materialIndex = r[ax::kPskFaceMaterial];
        }
      });
  return facesRead &&
         ParseRecords(bytes, d, kMaterials, &psk->materials, &psk->materialCount, error, DecodeMaterial) &&
         ParseRecords(bytes, d, kBones, &psk->bones, &psk->boneCount, error, DecodeBone) &&
         ParseRecords(bytes, d, kWeights, &psk->weights, &psk->weightCount, error, DecodeWeight) &&
         ParseRecords(bytes, d, kNormals, &psk->normals, &psk->normalCount, error, DecodePoint);
}

// Pass 3: every cross-reference and value check, in the classic order: wedge
// points, face wedges (corner by corner), wedge then face materials, bone
// parents, then each weight's bone, point and value.
bool Validate(const Directory& d, const PskData* psk, ax::ReadError* error) {
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    const PskWedge& w = psk->wedges[i];
    if (w.pointIndex >= psk->pointCount) {
      return RecordFault(error, kWedgePointOutOfRange, d.chunk[kWedges], i,
                         ax::Text("point index %u is not below the point count %u", w.pointIndex, psk->pointCount));
    }
  }
  for (uint32_t i = 0; i < psk->faceCount; ++i) {
    const PskFace& f = psk->faces[i];
    for (int corner = 0; corner < 3; ++corner) {
      if (f.wedgeIndex[corner] >= psk->wedgeCount) {
        return RecordFault(error, kFaceWedgeOutOfRange + corner, d.chunk[kFaces], i,
                           ax::Text("wedge index %u of corner %d is not below the wedge count %u", f.wedgeIndex[corner],
                                    corner + 1, psk->wedgeCount));
      }
    }
  }
  for (uint32_t i = 0; i < psk->wedgeCount; ++i) {
    if (psk->wedges[i].materialIndex >= psk->materialCount) {
      return RecordFault(error, kWedgeMaterialOutOfRange, d.chunk[kWedges], i,
                         ax::Text("material index %u is not below the material count %u", psk->wedges[i].materialIndex,
                                  psk->materialCount));
    }
    if (psk->wedges[i].materialIndex > kLargestFaceMaterial) {
      return RecordFault(error, kWedgeMaterialOutOfRange, d.chunk[kWedges], i,
                         ax::Text("material index %u is above %u, the largest a face can name",
                                  psk->wedges[i].materialIndex, kLargestFaceMaterial));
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

bool ReadPsk(const uint8_t* bytes, uint64_t size, PskData* psk, ax::ReadError* error,
             std::vector<std::string>* warnings) {
  std::memset(psk, 0, sizeof *psk);
  ax::ChunkWalk walk(bytes, size);
  Directory directory = {};
  DirectoryPass pass(&walk, &directory, error, warnings);
  if (!pass.Run() || !ParseChunks(bytes, directory, psk, error) || !Validate(directory, psk, error)) return false;
  // Normals go with the points one to one; a chunk that does not match them is of no use.
  if (psk->normalCount != 0 && psk->normalCount != psk->pointCount) {
    const ChunkEntry& normals = directory.chunk[kNormals];
    warnings->push_back(ax::Text("chunk %u %s skipped: %u normals for %u points", normals.number,
                                 ax::PrintableId(normals.id).c_str(), psk->normalCount, psk->pointCount));
    std::free(psk->normals);
    psk->normals = nullptr;
    psk->normalCount = 0;
  }
  psk->hasNormals = directory.chunk[kNormals].present && psk->normalCount == psk->pointCount;
  return true;
}

void ReleasePsk(PskData* psk) {
  std::free(psk->points);
  std::free(psk->wedges);
  std::free(psk->faces);
  std::free(psk->materials);
  std::free(psk->bones);
  std::free(psk->weights);
  std::free(psk->normals);
  std::free(psk->pointWeights);
  std::free(psk->boneUse);
  std::free(psk->wedgeUse);
  std::memset(psk, 0, sizeof *psk);
}
