// Writes ActorX PSK skeletal mesh and PSA animation files from a plain
// description. The example generator, the import tests, the fuzz seeds and
// the benchmark input generators all build their files here, so every file
// variant the importers read can be made: classic or extended wedges,
// 16- or 32-bit face indices, normals, colours, extra texture coordinates,
// morph chunks, chunks of unknown kind, any chunk order, no weight chunk.
// Ignored record fields are written as zeros unless a field below says so.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "actorx_format.h"

namespace om::actorx {

struct PskFilePoint {
  float x, y, z;
};

struct PskFileWedge {
  uint32_t point;  // classic layout: the low 16 bits are written
  float u, v;
  uint32_t material;     // classic layout: the low 8 bits are written
  uint16_t padding = 0;  // classic layout: the bytes after the point index (junk in some exporters' files)
};

struct PskFileFace {
  uint32_t wedge[3];  // FACE0000: the low 16 bits are written
  uint8_t material;
  uint8_t auxMaterial = 0;
  uint32_t smoothing = 0;
};

struct PskFileBone {
  std::string name;
  int32_t parent;     // the root's entry is not used by readers; exporters write 0 or -1
  float rotation[4];  // x, y, z, w in the file's convention
  float position[3];  // relative to the parent
};

struct PskFileWeight {
  float weight;
  uint32_t point;
  uint32_t bone;
};

struct PskFileColor {
  uint8_t r, g, b, a;
};

struct PskFileUv {
  float u, v;
};

// A chunk written with `recordCount` zeroed records of `recordSize` bytes.
struct FileOtherChunk {
  std::string id;
  uint32_t recordSize;
  uint32_t recordCount;
};

enum class PskWedgeLayout { kClassic, kExtended };
enum class PskFaceLayout { kClassic, kWide };  // FACE0000 or FACE3200

// Chunk kinds, for the order of a file and the offsets of its headers.
enum PskChunk {
  kPskHeaderChunk,
  kPskPointChunk,
  kPskWedgeChunk,
  kPskFaceChunk,
  kPskMaterialChunk,
  kPskBoneChunk,
  kPskWeightChunk,
  kPskNormalChunk,     // VTXNORMS
  kPskColorChunk,      // VERTEXCOLOR
  kPskExtraUvChunk,    // every EXTRAUVSn set, one after the other
  kPskMorphInfoChunk,  // MRPHINFO
  kPskMorphDataChunk,  // MRPHDATA
  kPskOtherChunk,      // every entry of `others`, one after the other
  kPskChunkCount
};

struct PskFile {
  std::vector<PskFilePoint> points;
  std::vector<PskFileWedge> wedges;
  std::vector<PskFileFace> faces;
  std::vector<std::string> materials;
  std::vector<PskFileBone> bones;
  std::vector<PskFileWeight> weights;

  PskWedgeLayout wedgeLayout = PskWedgeLayout::kClassic;
  PskFaceLayout faceLayout = PskFaceLayout::kClassic;
  bool weightChunk = true;                       // false leaves RAWWEIGHTS out
  std::vector<PskFilePoint> normals;             // VTXNORMS when not empty (one per point)
  std::vector<PskFileColor> colors;              // VERTEXCOLOR when not empty (one per wedge)
  std::vector<std::vector<PskFileUv>> extraUvs;  // EXTRAUVS0, EXTRAUVS1, ... (one per wedge each)
  bool morphChunks = false;                      // MRPHINFO and MRPHDATA with the counts below
  uint32_t morphTargets = 0;
  uint32_t morphDeltas = 0;
  std::vector<FileOtherChunk> others;  // chunks of kinds no reader knows
  // Chunk order after the header; empty gives the classic seven, then normals,
  // colours, extra coordinates, morph chunks and the others, those present.
  std::vector<PskChunk> order;
};

// Byte offset of each chunk kind's (first) header in the written file; kinds
// not written keep SIZE_MAX.
struct PskChunkOffsets {
  size_t chunk[kPskChunkCount];
};

std::vector<uint8_t> PskFileBytes(const PskFile& file, PskChunkOffsets* offsets = nullptr);

// Writes the file; false when it cannot be written.
bool WritePskFile(const std::string& path, const PskFile& file);

struct PsaFileKey {
  float position[3];  // x, y, z relative to the parent
  float rotation[4];  // x, y, z, w in the file's convention
};

struct PsaFileAnimation {
  std::string name;
  float frameRate;
  int32_t frameCount;
  std::vector<PsaFileKey> keys;  // frameCount x bone count: frame by frame, bone by bone within a frame
};

struct PsaFileScaleKey {
  float scale[3];
};

// Where other chunks go in a PSA file.
enum PsaSlot { kPsaAfterHeader, kPsaAfterBones, kPsaAfterInfo, kPsaAfterKeys, kPsaSlotCount };

struct PsaFile {
  std::vector<std::string> bones;
  std::vector<PsaFileAnimation> animations;
  std::vector<PsaFileScaleKey> scaleKeys;  // SCALEKEYS after the keys when not empty
  std::vector<FileOtherChunk> others[kPsaSlotCount];
};

std::vector<uint8_t> PsaFileBytes(const PsaFile& file);

// Writes the file; false when it cannot be written.
bool WritePsaFile(const std::string& path, const PsaFile& file);

// The 32-byte chunk header: id (cut at 20 bytes, NUL-padded), a zero
// reserved word, record size and count. For writers of deliberately broken files.
void AppendChunkHeader(std::vector<uint8_t>* out, const std::string& id, int32_t recordSize, int32_t recordCount);

// A text in a NUL-padded field of `width` bytes; a longer text is cut at `width`.
void AppendFixedText(std::vector<uint8_t>* out, const std::string& text, size_t width);

}  // namespace om::actorx
