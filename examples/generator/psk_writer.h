// Writes ActorX PSK skeletal mesh files from a plain description: the example
// generator, the import tests and the benchmark input generator all build
// their files here. Records carry exactly the fields the PSK layout defines;
// ignored fields are written as zeros.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PskFilePoint {
  float x, y, z;
};

struct PskFileWedge {
  uint16_t point;
  float u, v;
  uint8_t material;
};

struct PskFileFace {
  uint16_t wedge[3];
  uint8_t material;
};

struct PskFileBone {
  std::string name;
  int32_t parent;      // the root's entry is not used by readers; exporters write 0 or -1
  float rotation[4];   // x, y, z, w in the file's convention
  float position[3];   // relative to the parent
};

struct PskFileWeight {
  float weight;
  uint32_t point;
  uint32_t bone;
};

struct PskFile {
  std::vector<PskFilePoint> points;
  std::vector<PskFileWedge> wedges;
  std::vector<PskFileFace> faces;
  std::vector<std::string> materials;
  std::vector<PskFileBone> bones;
  std::vector<PskFileWeight> weights;
};

// Chunks in file order, for callers that patch a header after writing.
enum PskChunk { kPskHeaderChunk, kPskPointChunk, kPskWedgeChunk, kPskFaceChunk, kPskMaterialChunk, kPskBoneChunk,
                kPskWeightChunk, kPskChunkCount };

// Byte offset of each chunk header in the written file.
struct PskChunkOffsets {
  size_t chunk[kPskChunkCount];
};

// Byte offsets of the patchable fields inside a chunk header.
inline constexpr size_t kPskHeaderRecordSizeOffset = 24;
inline constexpr size_t kPskHeaderRecordCountOffset = 28;

std::vector<uint8_t> PskFileBytes(const PskFile& file, PskChunkOffsets* offsets = nullptr);

// Writes the file; false when it cannot be written.
bool WritePskFile(const std::string& path, const PskFile& file);
