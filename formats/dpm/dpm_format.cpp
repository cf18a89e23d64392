/*
 * Encodes and decodes the fixed-size DPM records at the offsets declared in dpm_format.h, using
 * the big-endian helpers of byte_order.h. Each Store function has a Load counterpart that reads
 * the fields it writes from the same offsets; names longer than 31 bytes come back cut. Header and
 * frame entries share one pair of bounds helpers, each called with that record's own offsets.
 */
#include "dpm_format.h"

#include <cstring>

#include "byte_order.h"

namespace om::dpm {

namespace {

using om::bytes::LoadF32BE;
using om::bytes::LoadI32BE;
using om::bytes::LoadU32BE;
using om::bytes::StoreF32BE;
using om::bytes::StoreU32BE;

// The three axes of mins and maxs lie 4 bytes apart from the field's offset. For the header, mins
// start at 24, so the z minimum is at 32.
void StoreBounds(uint8_t* out, uint32_t minsOffset, uint32_t maxsOffset, uint32_t yawOffset, uint32_t allOffset,
                 const Bounds& bounds) {
  for (int axis = 0; axis < 3; ++axis) {
    StoreF32BE(out + minsOffset + 4 * axis, bounds.mins[axis]);
    StoreF32BE(out + maxsOffset + 4 * axis, bounds.maxs[axis]);
  }
  StoreF32BE(out + yawOffset, bounds.yawRadius);
  StoreF32BE(out + allOffset, bounds.allRadius);
}

Bounds LoadBounds(const uint8_t* in, uint32_t minsOffset, uint32_t maxsOffset, uint32_t yawOffset,
                  uint32_t allOffset) {
  Bounds bounds;
  for (int axis = 0; axis < 3; ++axis) {
    bounds.mins[axis] = LoadF32BE(in + minsOffset + 4 * axis);
    bounds.maxs[axis] = LoadF32BE(in + maxsOffset + 4 * axis);
  }
  bounds.yawRadius = LoadF32BE(in + yawOffset);
  bounds.allRadius = LoadF32BE(in + allOffset);
  return bounds;
}

}  // namespace

void StoreName(uint8_t* out, const char* name, size_t length) {
  // The whole 32-byte field is zeroed first, so every byte after the name, including the last one,
  // is NUL. A 40-byte name keeps its first 31 bytes, and an empty name leaves the field all zeros.
  std::memset(out, 0, kNameFieldSize);
  const size_t kept = length < kNameFieldSize ? length : kNameFieldSize - 1;
  if (kept > 0) std::memcpy(out, name, kept);
}

std::string LoadName(const uint8_t* field) {
  size_t length = 0;
  while (length < kNameFieldSize && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

void StoreHeader(uint8_t* out, const Header& header) {
  // kId is 15 letters plus the literal's terminating NUL, so all 16 id bytes are written and the
  // last one is zero.
  std::memcpy(out, kId, kIdSize);
  StoreU32BE(out + kHeaderTypeOffset, header.type);
  StoreU32BE(out + kHeaderFileSizeOffset, header.fileSize);
  StoreBounds(out, kHeaderMinsOffset, kHeaderMaxsOffset, kHeaderYawRadiusOffset, kHeaderAllRadiusOffset,
              header.bounds);
  StoreU32BE(out + kHeaderBoneCountOffset, header.boneCount);
  StoreU32BE(out + kHeaderMeshCountOffset, header.meshCount);
  StoreU32BE(out + kHeaderFrameCountOffset, header.frameCount);
  StoreU32BE(out + kHeaderBonesOffset, header.bonesOffset);
  StoreU32BE(out + kHeaderMeshesOffset, header.meshesOffset);
  StoreU32BE(out + kHeaderFramesOffset, header.framesOffset);
}

Header LoadHeader(const uint8_t* in) {
  Header header;
  // The first 16 bytes, which hold the id, are not read here; HasId compares them with kId.
  header.type = LoadU32BE(in + kHeaderTypeOffset);
  header.fileSize = LoadU32BE(in + kHeaderFileSizeOffset);
  header.bounds = LoadBounds(in, kHeaderMinsOffset, kHeaderMaxsOffset, kHeaderYawRadiusOffset, kHeaderAllRadiusOffset);
  header.boneCount = LoadU32BE(in + kHeaderBoneCountOffset);
  header.meshCount = LoadU32BE(in + kHeaderMeshCountOffset);
  header.frameCount = LoadU32BE(in + kHeaderFrameCountOffset);
  header.bonesOffset = LoadU32BE(in + kHeaderBonesOffset);
  header.meshesOffset = LoadU32BE(in + kHeaderMeshesOffset);
  header.framesOffset = LoadU32BE(in + kHeaderFramesOffset);
  return header;
}

bool HasId(const uint8_t* in) { return std::memcmp(in, kId, kIdSize) == 0; }

void StoreBoneRecord(uint8_t* out, const char* name, size_t nameLength, int32_t parent, uint32_t flags) {
  StoreName(out, name, nameLength);
  // The signed parent is stored as its 32-bit pattern. The root marker -1 is written as
  // 0xFFFFFFFF, and LoadBoneRecord reads it back through LoadI32BE as -1.
  StoreU32BE(out + kBoneParentOffset, static_cast<uint32_t>(parent));
  StoreU32BE(out + kBoneFlagsOffset, flags);
}

BoneRecord LoadBoneRecord(const uint8_t* in) {
  BoneRecord bone;
  bone.name = LoadName(in);
  bone.parent = LoadI32BE(in + kBoneParentOffset);
  bone.flags = LoadU32BE(in + kBoneFlagsOffset);
  return bone;
}

void StoreInfluence(uint8_t* out, const Influence& influence) {
  for (int axis = 0; axis < 3; ++axis) {
    StoreF32BE(out + kInfluenceOriginOffset + 4 * axis, influence.origin[axis]);
    StoreF32BE(out + kInfluenceNormalOffset + 4 * axis, influence.normal[axis]);
  }
  StoreF32BE(out + kInfluenceWeightOffset, influence.weight);
  StoreU32BE(out + kInfluenceBoneOffset, influence.bone);
}

Influence LoadInfluence(const uint8_t* in) {
  Influence influence;
  for (int axis = 0; axis < 3; ++axis) {
    influence.origin[axis] = LoadF32BE(in + kInfluenceOriginOffset + 4 * axis);
    influence.normal[axis] = LoadF32BE(in + kInfluenceNormalOffset + 4 * axis);
  }
  influence.weight = LoadF32BE(in + kInfluenceWeightOffset);
  // The bone number is read without a range check; CheckModel compares it with the bone count.
  influence.bone = LoadU32BE(in + kInfluenceBoneOffset);
  return influence;
}

// Only the name, counts and offsets are written. The shader field of entry is not used; the name
// comes from shaderName.
void StoreMeshEntry(uint8_t* out, const char* shaderName, size_t length, const MeshEntry& entry) {
  StoreName(out, shaderName, length);
  StoreU32BE(out + kMeshVertexCountOffset, entry.vertexCount);
  StoreU32BE(out + kMeshTriangleCountOffset, entry.triangleCount);
  StoreU32BE(out + kMeshVerticesOffset, entry.verticesOffset);
  StoreU32BE(out + kMeshTextureCoordinatesOffset, entry.textureCoordinatesOffset);
  StoreU32BE(out + kMeshIndicesOffset, entry.indicesOffset);
  StoreU32BE(out + kMeshGroupIdsOffset, entry.groupIdsOffset);
}

MeshEntry LoadMeshEntry(const uint8_t* in) {
  MeshEntry entry;
  entry.shader = LoadName(in);
  entry.vertexCount = LoadU32BE(in + kMeshVertexCountOffset);
  entry.triangleCount = LoadU32BE(in + kMeshTriangleCountOffset);
  entry.verticesOffset = LoadU32BE(in + kMeshVerticesOffset);
  entry.textureCoordinatesOffset = LoadU32BE(in + kMeshTextureCoordinatesOffset);
  entry.indicesOffset = LoadU32BE(in + kMeshIndicesOffset);
  entry.groupIdsOffset = LoadU32BE(in + kMeshGroupIdsOffset);
  return entry;
}

// Frame entries reuse the bounds helpers with their own offsets: mins start at 32, right after the
// name field, and the poses offset ends the entry at 64.
void StoreFrameEntry(uint8_t* out, const char* name, size_t length, const Bounds& bounds, uint32_t posesOffset) {
  StoreName(out, name, length);
  StoreBounds(out, kFrameMinsOffset, kFrameMaxsOffset, kFrameYawRadiusOffset, kFrameAllRadiusOffset, bounds);
  StoreU32BE(out + kFramePosesOffset, posesOffset);
}

FrameEntry LoadFrameEntry(const uint8_t* in) {
  FrameEntry entry;
  entry.name = LoadName(in);
  entry.bounds = LoadBounds(in, kFrameMinsOffset, kFrameMaxsOffset, kFrameYawRadiusOffset, kFrameAllRadiusOffset);
  entry.posesOffset = LoadU32BE(in + kFramePosesOffset);
  return entry;
}

void StoreBonePose(uint8_t* out, const float m[3][4]) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) StoreF32BE(out + 16 * row + 4 * col, m[row][col]);
}

BonePose LoadBonePose(const uint8_t* in) {
  BonePose pose;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) pose.m[row][col] = LoadF32BE(in + 16 * row + 4 * col);
  return pose;
}

}  // namespace om::dpm
