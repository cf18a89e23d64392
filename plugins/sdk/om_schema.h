// The one definition of the resource layouts that importers and generators
// write into a project and that the converter reads back from a container:
// type names, hint element names, animation track flags and the value
// encodings. Every writer and reader takes these names from here.
//
// Object data is a stream of big-endian values without padding:
//   Int32, Float32 (IEEE bit pattern), Int16 (low 16 bits) and
//   OptionalStringRef (0 for none, otherwise string index + 1).
#pragma once
#include <cmath>
#include <cstdint>

// ---- Resource and child object type names ---------------------------------
// 3DPoints (resource; name = owner = model): Int32 N, N x Float32 (x, y, z).
inline constexpr char kType3DPoints[] = "3DPoints";
// AX3SkeletalDeform (child of 3DPoints): OptionalStringRef skeleton, Int32 B,
// Int32 W, B x OptionalStringRef bone name, W x blend record
// (Int32 n, n x (Int32 binding, Float32 weight)), N x Int32 point blend.
inline constexpr char kTypeSkeletalDeform[] = "AX3SkeletalDeform";
// AX3Skeleton (resource; name = owner = model): Int32 N, N x bone record
// (Int32 parent + 1 or 0, OptionalStringRef name, Float32 x y z, Float32 x y z w).
inline constexpr char kTypeSkeleton[] = "AX3Skeleton";
// TriangleMesh (resource per mesh section; owner = model): OptionalStringRef
// points name, Int32 V, Int32 T, V x Int32 point index, T x 3 x Int32 vertex index.
inline constexpr char kTypeTriangleMesh[] = "TriangleMesh";
// Texture (child of TriangleMesh): OptionalStringRef texture name.
inline constexpr char kTypeTexture[] = "Texture";
// TextureCoordinates (child of Texture): V x (Float32 u, Float32 v).
inline constexpr char kTypeTextureCoordinates[] = "TextureCoordinates";
// AX3FrameAnimation (resource; name = animation): OptionalStringRef skeleton,
// Int32 F, Int32 B, Float32 rate, B x track record (OptionalStringRef bone,
// Float32 x y z, Float32 x y z w, Int32 flags, F x frame record).
inline constexpr char kTypeFrameAnimation[] = "AX3FrameAnimation";
// Normals (child of TriangleMesh): V x (Float32 x, y, z).
inline constexpr char kTypeNormals[] = "Normals";
// CompressedNormals (child of TriangleMesh): V x (UInt16 azimuth, UInt16 inclination).
inline constexpr char kTypeCompressedNormals[] = "CompressedNormals";
// Tangent frames (children of Texture); layouts in om_vector_schema.h.
inline constexpr char kTypeTangentVectors[] = "TangentVectors";
inline constexpr char kTypeCompressedTangentVectors[] = "CompressedTangentVectors";
inline constexpr char kTypeHighCompressedTangentVectors[] = "HighCompressedTangentVectors";

// ---- Record sizes and field offsets -------------------------------------------
// Every fixed-size record above, so writers and readers count bytes alike.
inline constexpr uint32_t kInt32Size = 4;              // Int32, Float32, OptionalStringRef
inline constexpr uint32_t kPointRecordSize = 12;       // 3DPoints: Float32 x, y, z
// AX3Skeleton bone record.
inline constexpr uint32_t kBoneParentOffset = 0;       // Int32 parent + 1, or 0
inline constexpr uint32_t kBoneNameOffset = 4;         // OptionalStringRef
inline constexpr uint32_t kBonePositionOffset = 8;     // Float32 x, y, z
inline constexpr uint32_t kBoneRotationOffset = 20;    // Float32 x, y, z, w
inline constexpr uint32_t kBoneRecordSize = 36;
// AX3SkeletalDeform.
inline constexpr uint32_t kBoneBindingSize = 4;        // OptionalStringRef bone name
inline constexpr uint32_t kWeightPairSize = 8;         // Int32 binding, Float32 weight
inline constexpr uint32_t kMinBlendRecordSize = 4 + kWeightPairSize;  // n >= 1
inline constexpr uint32_t kPointBlendSize = 4;         // Int32 blend per point
// TriangleMesh.
inline constexpr uint32_t kVertexRecordSize = 4;       // Int32 point index
inline constexpr uint32_t kTriangleRecordSize = 12;    // 3 x Int32 vertex index
// TextureCoordinates.
inline constexpr uint32_t kTextureCoordinateRecordSize = 8;  // Float32 u, v
// AX3FrameAnimation: header (skeleton, F, B, rate), then B tracks.
inline constexpr uint32_t kAnimationHeaderSize = 16;
inline constexpr uint32_t kTrackBoneOffset = 0;        // OptionalStringRef
inline constexpr uint32_t kTrackPositionOffset = 4;    // Float32 x, y, z
inline constexpr uint32_t kTrackRotationOffset = 16;   // Float32 x, y, z, w
inline constexpr uint32_t kTrackFlagsOffset = 32;      // Int32 flags
inline constexpr uint32_t kTrackHeaderSize = 36;       // then F x frame record
inline constexpr uint32_t kTrackFloatValueSize = 4;
inline constexpr uint32_t kTrackInt16ValueSize = 2;

// ---- Hint element names ------------------------------------------------------
inline constexpr char kHintPoint[] = "Point";              // 3DPoints: N
inline constexpr char kHintBone[] = "Bone";                // AX3Skeleton: N; MD5 animation: B
inline constexpr char kHintBoneBinding[] = "BoneBinding";  // AX3SkeletalDeform: B; PSA animation: B
inline constexpr char kHintWeightBlend[] = "WeightBlend";  // AX3SkeletalDeform: W
inline constexpr char kHintWeight[] = "Weight";            // AX3SkeletalDeform: n per blend
inline constexpr char kHintVertex[] = "Vertex";            // TriangleMesh: V
inline constexpr char kHintTriangle[] = "Triangle";        // TriangleMesh: T
inline constexpr char kHintFrame[] = "Frame";              // AX3FrameAnimation: F
inline constexpr char kHintFloat32[] = "Float32";          // PSA animation: Float32 values per track
inline constexpr char kHintSInt16[] = "SInt16";            // PSA animation: Int16 values per track

// ---- AX3FrameAnimation track flags -----------------------------------------------
// A set bit means the component keeps its base value and is not stored per frame.
enum TrackFlags : int32_t {
  kTrackPositionXConstant = 0x01,
  kTrackPositionYConstant = 0x02,
  kTrackPositionZConstant = 0x04,
  kTrackRotationXConstant = 0x08,
  kTrackRotationYConstant = 0x10,
  kTrackRotationZConstant = 0x20,
  kTrackRotationWDerived = 0x40,  // w not stored: rebuilt from x, y, z, never negative
  kTrackRotationInt16 = 0x80,     // stored rotation components are Int16 (r / 32767)
  // The track carries no position (rotation) data: the bone keeps the position
  // (rotation) of its bind pose in every frame, whatever the base pose says.
  // The components are constant as well, so nothing of them is stored per frame.
  kTrackPositionFromBind = 0x100,
  kTrackRotationFromBind = 0x200,
};
inline constexpr int32_t kTrackPositionConstant =
    kTrackPositionXConstant | kTrackPositionYConstant | kTrackPositionZConstant;
inline constexpr int32_t kTrackRotationXYZConstant =
    kTrackRotationXConstant | kTrackRotationYConstant | kTrackRotationZConstant;

// ---- Value encodings -----------------------------------------------------------------
// Optional string reference: 0 is none, otherwise the pool index + 1.
inline constexpr uint32_t kNoStringRef = 0;
inline constexpr uint32_t OptionalRefFromIndex(uint32_t index) { return index + 1; }

// Int16 rotation component: the integer part of v * 32767.0, truncated toward zero.
// NaN maps to 0 and values outside -1..1 clamp to -32767..32767, so nothing wraps.
inline int16_t EncodeRotationInt16(double v) {
  double scaled = v * 32767.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32767.0) return -32767;
  return static_cast<int16_t>(static_cast<int32_t>(scaled));
}

// Decodes a stored Int16 rotation component: r / 32767.0.
inline double DecodeRotationInt16(int16_t r) { return r / 32767.0; }
