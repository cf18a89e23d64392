// The DPM model file (skeletal model, type 2: hierarchical skeletal pose):
// every size and field offset, and the encoders and decoders of its fixed
// records. Every integer and float32 is big-endian; offsets are absolute.
//
//   header (80)            id, type, file size, bounds, radii, counts, offsets
//   bones (40 each)        name, parent, flags
//   per mesh               vertex block (4 + 32 per influence, per vertex),
//                          texture coordinates (8 per vertex),
//                          indices (12 per triangle),
//                          group ids (4 per triangle)
//   bone poses (48 per bone, per frame), frame table (68 each),
//   mesh table (56 each)
//
// The order above is the order this project writes; a reader finds every
// part through the header's and the tables' offsets, in whatever order the
// parts are stored. The Store functions fill a record of the given size;
// the Load functions read one and are safe on any bytes of that size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace om::dpm {

inline constexpr char kId[16] = "DARKPLACESMODEL";
inline constexpr uint32_t kIdSize = 16;
inline constexpr uint32_t kType = 2;
inline constexpr uint32_t kNameFieldSize = 32;
// File sizes and offsets are 32-bit fields.
inline constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;
// The name of the reference (bind pose) frame, frame 0.
inline constexpr char kReferenceFrameName[] = "ref1_0";

// Header, at offset 0.
inline constexpr uint32_t kHeaderSize = 80;
inline constexpr uint32_t kHeaderTypeOffset = 16;
inline constexpr uint32_t kHeaderFileSizeOffset = 20;
inline constexpr uint32_t kHeaderMinsOffset = 24;
inline constexpr uint32_t kHeaderMaxsOffset = 36;
inline constexpr uint32_t kHeaderYawRadiusOffset = 48;
inline constexpr uint32_t kHeaderAllRadiusOffset = 52;
inline constexpr uint32_t kHeaderBoneCountOffset = 56;
inline constexpr uint32_t kHeaderMeshCountOffset = 60;
inline constexpr uint32_t kHeaderFrameCountOffset = 64;
inline constexpr uint32_t kHeaderBonesOffset = 68;
inline constexpr uint32_t kHeaderMeshesOffset = 72;
inline constexpr uint32_t kHeaderFramesOffset = 76;

// Bone record: the name field first.
inline constexpr uint32_t kBoneRecordSize = 40;
inline constexpr uint32_t kBoneParentOffset = 32;
inline constexpr uint32_t kBoneFlagsOffset = 36;

// Vertex: a uint32 influence count, then that many influences.
inline constexpr uint32_t kInfluenceCountSize = 4;
inline constexpr uint32_t kInfluenceSize = 32;
inline constexpr uint32_t kInfluenceOriginOffset = 0;  // x, y, z, scaled by the weight
inline constexpr uint32_t kInfluenceWeightOffset = 12;
inline constexpr uint32_t kInfluenceNormalOffset = 16;  // x, y, z, scaled by the weight
inline constexpr uint32_t kInfluenceBoneOffset = 28;

inline constexpr uint32_t kTextureCoordinateSize = 8;  // u, v
inline constexpr uint32_t kTriangleSize = 12;          // three uint32 vertex indices
inline constexpr uint32_t kGroupIdSize = 4;

// Bone pose: three rows of four float32 (rotation row, then translation).
inline constexpr uint32_t kBonePoseSize = 48;

// Frame table entry: the name field first.
inline constexpr uint32_t kFrameEntrySize = 68;
inline constexpr uint32_t kFrameMinsOffset = 32;
inline constexpr uint32_t kFrameMaxsOffset = 44;
inline constexpr uint32_t kFrameYawRadiusOffset = 56;
inline constexpr uint32_t kFrameAllRadiusOffset = 60;
inline constexpr uint32_t kFramePosesOffset = 64;

// Mesh table entry: the shader name field first.
inline constexpr uint32_t kMeshEntrySize = 56;
inline constexpr uint32_t kMeshVertexCountOffset = 32;
inline constexpr uint32_t kMeshTriangleCountOffset = 36;
inline constexpr uint32_t kMeshVerticesOffset = 40;
inline constexpr uint32_t kMeshTextureCoordinatesOffset = 44;
inline constexpr uint32_t kMeshIndicesOffset = 48;
inline constexpr uint32_t kMeshGroupIdsOffset = 52;

struct Bounds {
  float mins[3] = {0.0f, 0.0f, 0.0f};
  float maxs[3] = {0.0f, 0.0f, 0.0f};
  float yawRadius = 0.0f;  // largest distance from the z axis
  float allRadius = 0.0f;  // largest distance from the origin
};

struct Header {
  uint32_t type = kType;
  uint32_t fileSize = 0;
  Bounds bounds;
  uint32_t boneCount = 0;
  uint32_t meshCount = 0;
  uint32_t frameCount = 0;
  uint32_t bonesOffset = 0;
  uint32_t meshesOffset = 0;
  uint32_t framesOffset = 0;
};

struct BoneRecord {
  std::string name;
  int32_t parent = -1;  // -1 for a root
  uint32_t flags = 0;
};

struct Influence {
  float origin[3] = {0.0f, 0.0f, 0.0f};  // in the bone's bind space, times the weight
  float weight = 0.0f;
  float normal[3] = {0.0f, 0.0f, 0.0f};  // in the bone's bind space, times the weight
  uint32_t bone = 0;
};

struct MeshEntry {
  std::string shader;
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  uint32_t verticesOffset = 0;
  uint32_t textureCoordinatesOffset = 0;
  uint32_t indicesOffset = 0;
  uint32_t groupIdsOffset = 0;
};

struct FrameEntry {
  std::string name;
  Bounds bounds;
  uint32_t posesOffset = 0;
};

// A bone's matrix relative to its parent: m[row] = R[row][0..2], translation[row].
struct BonePose {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// Name fields: 32 bytes, zero-filled, holding the first 31 bytes of a longer
// name, so the field always ends in a NUL.
void StoreName(uint8_t* out, const char* name, size_t length);
// The bytes up to the first NUL (all 32 when there is none).
std::string LoadName(const uint8_t* field);

// Writes the 16-byte id and every header field.
void StoreHeader(uint8_t* out, const Header& header);
// Reads every header field after the id (the caller checks the id).
Header LoadHeader(const uint8_t* in);
bool HasId(const uint8_t* in);

void StoreBoneRecord(uint8_t* out, const char* name, size_t nameLength, int32_t parent, uint32_t flags);
BoneRecord LoadBoneRecord(const uint8_t* in);

void StoreInfluence(uint8_t* out, const Influence& influence);
Influence LoadInfluence(const uint8_t* in);

// The entry's name field is stored from `shaderName`, the rest from `entry`.
void StoreMeshEntry(uint8_t* out, const char* shaderName, size_t length, const MeshEntry& entry);
MeshEntry LoadMeshEntry(const uint8_t* in);

void StoreFrameEntry(uint8_t* out, const char* name, size_t length, const Bounds& bounds, uint32_t posesOffset);
FrameEntry LoadFrameEntry(const uint8_t* in);

void StoreBonePose(uint8_t* out, const float m[3][4]);
BonePose LoadBonePose(const uint8_t* in);

}  // namespace om::dpm
