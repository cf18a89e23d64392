// Byte layouts and value encodings of the per-vertex vector objects that the
// normal and tangent generators add and the converter reads back:
//   Normals, CompressedNormals          children of a TriangleMesh
//   TangentVectors, CompressedTangentVectors,
//   HighCompressedTangentVectors        children of a Texture
// Each object holds exactly V records (V = vertex count of the mesh) in
// vertex order, with no count field; values are big-endian. The type names
// are in om_schema.h. Encoders and decoders share the constants below, so a
// layout or an angle scale is spelled once.
//
// Every encoder maps NaN to 0 and clamps to its stated range before converting
// to an integer, so any double (NaN, infinite, out of range) is safe input.
#pragma once
#include <cmath>
#include <cstdint>

// ---- Record layouts -------------------------------------------------------------
// Normals: Float32 x, y, z.
inline constexpr uint32_t kNormalRecordSize = 12;
inline constexpr uint32_t kNormalXOffset = 0;
inline constexpr uint32_t kNormalYOffset = 4;
inline constexpr uint32_t kNormalZOffset = 8;

// CompressedNormals: UInt16 azimuth, UInt16 inclination.
inline constexpr uint32_t kCompressedNormalRecordSize = 4;
inline constexpr uint32_t kCompressedNormalAzimuthOffset = 0;
inline constexpr uint32_t kCompressedNormalInclinationOffset = 2;

// TangentVectors: Float32 tangent x, y, z, then Float32 bitangent x, y, z.
inline constexpr uint32_t kTangentRecordSize = 24;
inline constexpr uint32_t kTangentTangentOffset = 0;
inline constexpr uint32_t kTangentBitangentOffset = 12;

// CompressedTangentVectors: Float32 tangent x, y, z, then Float32 handedness
// (exactly 1.0 or -1.0).
inline constexpr uint32_t kCompressedTangentRecordSize = 16;
inline constexpr uint32_t kCompressedTangentTangentOffset = 0;
inline constexpr uint32_t kCompressedTangentHandednessOffset = 12;

// HighCompressedTangentVectors: one UInt16; bits 0-14 the angle code of the
// tangent in the plane of the vertex's compressed normal, bit 15 set for
// negative handedness.
inline constexpr uint32_t kHighTangentRecordSize = 2;
inline constexpr uint16_t kHighTangentCodeMask = 0x7FFF;
inline constexpr uint16_t kHighTangentNegativeBit = 0x8000;

// ---- Angle scales -------------------------------------------------------------------
inline constexpr double kVectorPi = 3.141592653589793;
inline constexpr double kAzimuthScale = 32768.0;      // azimuth = phi / pi * 32768
inline constexpr double kInclinationScale = 65535.0;  // inclination = theta / pi * 65535
inline constexpr double kHighTangentScale = 16384.0;  // code = alpha / pi * 16384

// Truncates toward zero after mapping NaN to 0 and clamping to [low, high].
inline int32_t TruncateClamped(double value, double low, double high) {
  if (std::isnan(value)) return 0;
  if (value < low) value = low;
  if (value > high) value = high;
  return static_cast<int32_t>(value);
}

// ---- CompressedNormals ---------------------------------------------------------------
struct CompressedNormal {
  uint16_t azimuth;      // phi = azimuth * pi / 32768, from 32768 up a negative angle
  uint16_t inclination;  // theta = inclination * pi / 65535, angle from +z
};

// Encodes a unit normal. x = y = 0 exactly gives azimuth 0 and inclination 0
// (z > 0) or 65535 (z < 0; NaN z gives 0). Otherwise the azimuth is
// atan2(x, y) / pi * 32768 truncated, its low 16 bits stored (exactly pi gives
// 0x8000), and the inclination acos(z) / pi * 65535 truncated.
inline CompressedNormal EncodeCompressedNormal(double x, double y, double z) {
  CompressedNormal out{0, 0};
  if (x == 0.0 && y == 0.0) {
    out.inclination = z < 0.0 ? 65535 : 0;
    return out;
  }
  const int32_t azimuth = TruncateClamped(std::atan2(x, y) / kVectorPi * kAzimuthScale,
                                          -kAzimuthScale, kAzimuthScale);
  out.azimuth = static_cast<uint16_t>(static_cast<uint32_t>(azimuth) & 0xFFFFu);
  double zc = z;
  if (zc > 1.0) zc = 1.0;  // a unit vector rounded just past 1 stays defined
  if (zc < -1.0) zc = -1.0;
  out.inclination = static_cast<uint16_t>(
      TruncateClamped(std::acos(zc) / kVectorPi * kInclinationScale, 0.0, kInclinationScale));
  return out;
}

inline double CompressedAzimuthAngle(uint16_t azimuth) { return azimuth * kVectorPi / kAzimuthScale; }
inline double CompressedInclinationAngle(uint16_t inclination) {
  return inclination * kVectorPi / kInclinationScale;
}

// Decodes a compressed normal in 64-bit arithmetic (the generators' rule):
// (sin phi sin theta, cos phi sin theta, cos theta).
inline void DecodeCompressedNormal(CompressedNormal in, double out[3]) {
  const double phi = CompressedAzimuthAngle(in.azimuth);
  const double theta = CompressedInclinationAngle(in.inclination);
  out[0] = std::sin(phi) * std::sin(theta);
  out[1] = std::cos(phi) * std::sin(theta);
  out[2] = std::cos(theta);
}

// Decodes a compressed normal the converter's way: both angles rounded to
// float32, each sine and cosine rounded to float32 before the products.
inline void DecodeCompressedNormalFloat(CompressedNormal in, float out[3]) {
  const float phi = static_cast<float>(CompressedAzimuthAngle(in.azimuth));
  const float theta = static_cast<float>(CompressedInclinationAngle(in.inclination));
  const float sinPhi = static_cast<float>(std::sin(static_cast<double>(phi)));
  const float cosPhi = static_cast<float>(std::cos(static_cast<double>(phi)));
  const float sinTheta = static_cast<float>(std::sin(static_cast<double>(theta)));
  const float cosTheta = static_cast<float>(std::cos(static_cast<double>(theta)));
  out[0] = sinPhi * sinTheta;
  out[1] = cosPhi * sinTheta;
  out[2] = cosTheta;
}

// ---- HighCompressedTangentVectors -----------------------------------------------------
// The tangent plane of a compressed normal (phi, theta) is spanned by
//   a = (cos phi, -sin phi, 0)
//   b = (-sin phi cos theta, -cos phi cos theta, sin theta)
// and the tangent with code c is sin(alpha - pi) a + cos(alpha - pi) b,
// alpha = c * pi / 16384.
inline void HighTangentPlane(CompressedNormal normal, double a[3], double b[3]) {
  const double phi = CompressedAzimuthAngle(normal.azimuth);
  const double theta = CompressedInclinationAngle(normal.inclination);
  a[0] = std::cos(phi);
  a[1] = -std::sin(phi);
  a[2] = 0.0;
  b[0] = -std::sin(phi) * std::cos(theta);
  b[1] = -std::cos(phi) * std::cos(theta);
  b[2] = std::sin(theta);
}

// Encodes a tangent t relative to the plane of the vertex's compressed normal.
// x = t.a, y = t.b; the angle is atan2(x, y) + pi (0 when both are exactly 0,
// NaN gives 0), scaled by 16384 / pi and truncated; 0x8000 (a full turn) wraps
// to 0. Bit 15 is set when negativeHandedness is true.
inline uint16_t EncodeHighTangent(CompressedNormal normal, const double t[3], bool negativeHandedness) {
  double a[3];
  double b[3];
  HighTangentPlane(normal, a, b);
  const double x = t[0] * a[0] + t[1] * a[1] + t[2] * a[2];
  const double y = t[0] * b[0] + t[1] * b[1] + t[2] * b[2];
  double angle = 0.0;
  if (!(x == 0.0 && y == 0.0)) {
    angle = std::atan2(x, y) + kVectorPi;
    if (angle < 0.0) angle = 0.0;
  }
  int32_t code = TruncateClamped(angle * kHighTangentScale / kVectorPi, 0.0, 2.0 * kHighTangentScale);
  code &= 0xFFFF;
  if (code >= 0x8000) code = 0;
  uint16_t out = static_cast<uint16_t>(code);
  if (negativeHandedness) out = static_cast<uint16_t>(out | kHighTangentNegativeBit);
  return out;
}

// Decodes a high-compressed tangent against its vertex's compressed normal:
// the tangent (x, y, z) and the handedness, -1 when bit 15 is set, else +1.
// All 16 bits enter the angle; bit 15 adds a whole turn, so it does not
// change the direction.
inline double DecodeHighTangent(CompressedNormal normal, uint16_t code, double tangent[3]) {
  const double phi = CompressedAzimuthAngle(normal.azimuth);
  const double theta = CompressedInclinationAngle(normal.inclination);
  const double gamma = code * kVectorPi / kHighTangentScale;
  tangent[0] = std::cos(theta) * std::sin(phi) * std::cos(gamma) - std::cos(phi) * std::sin(gamma);
  tangent[1] = std::cos(theta) * std::cos(phi) * std::cos(gamma) + std::sin(phi) * std::sin(gamma);
  tangent[2] = -std::sin(theta) * std::cos(gamma);
  return (code & kHighTangentNegativeBit) ? -1.0 : 1.0;
}

// ---- CompressedTangentVectors handedness ------------------------------------------------
// 1.0 when (n x t) . s is greater than 0, otherwise (0 and NaN included) -1.0.
inline float HandednessFromTripleProduct(double tripleProduct) {
  return tripleProduct > 0.0 ? 1.0f : -1.0f;
}
// Bit 15 of the high form: set only when (n x t) . s is less than 0.
inline bool HighTangentNegative(double tripleProduct) { return tripleProduct < 0.0; }
