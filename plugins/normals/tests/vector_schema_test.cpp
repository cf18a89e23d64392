// The angle encodings of the vector objects against values worked out by hand.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "om_vector_schema.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(VectorSchema, CompressedNormalTable) {
  struct Case {
    double x, y, z;
    uint16_t azimuth, inclination;
  } cases[] = {
      {0, 0, 1, 0, 0},
      {0, 0, -1, 0, 65535},
      {0, -1, 0, 0x8000, 32767},  // azimuth exactly pi
      {-1, 0, 0, 0xC000, 32767},  // -pi/2
      {0.6, 0, 0.8, 16384, 13423},
      {1, 0, 0, 16384, 32767},    // the default normal
      {0, 1, 0, 0, 32767},
      {0, 0, kNaN, 0, 0},          // x = y = 0 with NaN z
      {kNaN, kNaN, kNaN, 0, 0},
      {kInf, 0, kNaN, 16384, 0},
      {0.6, 0, 1.5, 16384, 0},     // z past 1 clamps to 0 inclination
      {0.6, 0, -1.5, 16384, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
    const CompressedNormal packed = EncodeCompressedNormal(c.x, c.y, c.z);
    EXPECT_EQ(c.azimuth, packed.azimuth);
    EXPECT_EQ(c.inclination, packed.inclination);
  }
}

TEST(VectorSchema, CompressedNormalDecodes) {
  double n[3];
  DecodeCompressedNormal({0xC000, 32767}, n);  // -pi/2, just short of pi/2
  EXPECT_NEAR(-1.0, n[0], 1e-8);
  EXPECT_NEAR(0.0, n[1], 1e-8);
  EXPECT_NEAR(0.0, n[2], 1e-4);
  float f[3];
  DecodeCompressedNormalFloat({0, 65535}, f);
  EXPECT_EQ(-1.0f, f[2]);
}

TEST(VectorSchema, HighTangentCodes) {
  const double alongX[3] = {1, 0, 0};
  // Normal +z (0, 0): a = (1, 0, 0), b = (0, -1, 0); t = a gives atan2(1, 0) + pi
  // = 3 pi / 2, code 24576; bit 15 adds the negative handedness.
  EXPECT_EQ(24576, EncodeHighTangent({0, 0}, alongX, false));
  EXPECT_EQ(0x8000 | 24576, EncodeHighTangent({0, 0}, alongX, true));
  // t = -b: atan2(0, -1) + pi = 2 pi, a full turn, wraps to 0.
  const double alongY[3] = {0, 1, 0};
  EXPECT_EQ(0, EncodeHighTangent({0, 0}, alongY, false));
  // t = b: angle pi, code 16384.
  const double minusY[3] = {0, -1, 0};
  EXPECT_EQ(16384, EncodeHighTangent({0, 0}, minusY, false));
  // t along the normal or NaN has no direction in the plane: code 0.
  const double alongZ[3] = {0, 0, 1};
  const double nan3[3] = {kNaN, kNaN, kNaN};
  EXPECT_EQ(0, EncodeHighTangent({0, 0}, alongZ, false));
  EXPECT_EQ(0, EncodeHighTangent({0, 0}, nan3, false));
}

TEST(VectorSchema, HighTangentRoundTrip) {
  // Any tangent in the plane of a compressed normal decodes to within the
  // code's step (pi / 16384) of itself, and bit 15 gives the handedness.
  const CompressedNormal normals[] = {{0, 0}, {16384, 32767}, {0xC000, 10000}, {0x8000, 60000}, {1234, 40000}};
  for (const CompressedNormal& normal : normals) {
    double a[3];
    double b[3];
    HighTangentPlane(normal, a, b);
    for (int step = 0; step < 16; ++step) {
      const double angle = step * 0.4;
      const double t[3] = {std::sin(angle) * a[0] + std::cos(angle) * b[0],
                           std::sin(angle) * a[1] + std::cos(angle) * b[1],
                           std::sin(angle) * a[2] + std::cos(angle) * b[2]};
      const uint16_t code = EncodeHighTangent(normal, t, step % 2 == 1);
      double back[3];
      EXPECT_EQ(step % 2 == 1 ? -1.0 : 1.0, DecodeHighTangent(normal, code, back));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(t[k], back[k], 2e-4);
    }
  }
}

TEST(VectorSchema, Handedness) {
  EXPECT_EQ(1.0f, HandednessFromTripleProduct(0.5));
  EXPECT_EQ(-1.0f, HandednessFromTripleProduct(0.0));
  EXPECT_EQ(-1.0f, HandednessFromTripleProduct(kNaN));
  EXPECT_TRUE(HighTangentNegative(-0.5));
  EXPECT_FALSE(HighTangentNegative(0.0));
  EXPECT_FALSE(HighTangentNegative(kNaN));
}

}  // namespace
