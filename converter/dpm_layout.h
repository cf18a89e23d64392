// Sizes and fixed values of the DPM file (DarkPlaces skeletal model, type 2:
// hierarchical skeletal pose). Every integer and float32 is big-endian.
//
//   header (80)            id, type, file size, bounds, radii, counts, offsets
//   bones (40 each)        name, parent, flags
//   per mesh               vertex block (4 + 32 per influence, per vertex),
//                          texture coordinates (8 per vertex),
//                          indices (12 per triangle, corners b, a, c),
//                          group ids (4 per triangle, all 0)
//   bone poses (48 per bone, per frame), frame table (68 each),
//   mesh table (56 each); the file ends after the mesh table.
#pragma once
#include <cstdint>

namespace ORVA {

inline constexpr char kDpmId[16] = "DARKPLACESMODEL";
inline constexpr uint32_t kDpmType = 2;
inline constexpr uint32_t kDpmHeaderSize = 80;
inline constexpr uint32_t kDpmBoneRecordSize = 40;
inline constexpr uint32_t kDpmInfluenceSize = 32;
inline constexpr uint32_t kDpmTextureCoordinateSize = 8;
inline constexpr uint32_t kDpmTriangleSize = 12;
inline constexpr uint32_t kDpmGroupIdSize = 4;
inline constexpr uint32_t kDpmBonePoseSize = 48;
inline constexpr uint32_t kDpmFrameEntrySize = 68;
inline constexpr uint32_t kDpmMeshEntrySize = 56;
// Offsets read by the file size and offset fields are 32-bit.
inline constexpr uint64_t kDpmMaxFileSize = 0xFFFFFFFFull;

// Header field offsets.
inline constexpr uint32_t kDpmHeaderTypeOffset = 16;
inline constexpr uint32_t kDpmHeaderFileSizeOffset = 20;
inline constexpr uint32_t kDpmHeaderMinsOffset = 24;
inline constexpr uint32_t kDpmHeaderMaxsOffset = 36;
inline constexpr uint32_t kDpmHeaderYawRadiusOffset = 48;
inline constexpr uint32_t kDpmHeaderAllRadiusOffset = 52;
inline constexpr uint32_t kDpmHeaderBoneCountOffset = 56;
inline constexpr uint32_t kDpmHeaderMeshCountOffset = 60;
inline constexpr uint32_t kDpmHeaderFrameCountOffset = 64;
inline constexpr uint32_t kDpmHeaderBonesOffset = 68;
inline constexpr uint32_t kDpmHeaderMeshesOffset = 72;
inline constexpr uint32_t kDpmHeaderFramesOffset = 76;

// Frame table entry field offsets (after the 32-byte name).
inline constexpr uint32_t kDpmFrameMinsOffset = 32;
inline constexpr uint32_t kDpmFrameMaxsOffset = 44;
inline constexpr uint32_t kDpmFrameYawRadiusOffset = 56;
inline constexpr uint32_t kDpmFrameAllRadiusOffset = 60;
inline constexpr uint32_t kDpmFramePosesOffset = 64;

// Mesh table entry field offsets (after the 32-byte shader name).
inline constexpr uint32_t kDpmMeshVertexCountOffset = 32;
inline constexpr uint32_t kDpmMeshTriangleCountOffset = 36;
inline constexpr uint32_t kDpmMeshVerticesOffset = 40;
inline constexpr uint32_t kDpmMeshTextureCoordinatesOffset = 44;
inline constexpr uint32_t kDpmMeshIndicesOffset = 48;
inline constexpr uint32_t kDpmMeshGroupIdsOffset = 52;

// The name of the reference (bind pose) frame.
inline constexpr char kDpmReferenceFrameName[] = "ref1_0";

}  // namespace ORVA
