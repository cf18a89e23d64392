// The matrix-to-quaternion rule in each of its four cases, on matrices whose
// square roots are exact so the expected values are worked out by hand, and
// the rebuilt quaternion w.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "md5mesh_joint_math.h"

namespace {

struct QuaternionCase {
  const char* name;
  double m[3][3];
  float expected[4];
};

TEST(Md5JointMathTest, QuaternionFromMatrixCases) {
  const std::vector<QuaternionCase> cases = {
      // t = 1 + 1 + 1 + 1 = 4: s = 4.
      {"case 1 (trace)", {{1, 2, 3}, {4, 1, 5}, {6, 7, 1}}, {0.5f, -0.75f, 0.5f, 1.0f}},
      {"case 1, 120 degrees about (1, 1, 1)", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {-0.5f, -0.5f, -0.5f, 0.5f}},
      // t = -6; m00 largest: s = 2 sqrt(4 + 1 + 5 + 6) = 8.
      {"case 2 (m00 largest)", {{4, 1, 2}, {5, -5, 4}, {6, 7, -6}}, {-2.0f, -0.75f, -1.0f, -0.375f}},
      {"case 2, half turn about x", {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {-1.0f, -0.0f, -0.0f, 0.0f}},
      // t = -6; m11 above m22: s = 2 sqrt(1 + 4 + 5 + 6) = 8.
      {"case 3 (m11 largest)", {{-5, 1, 2}, {5, 4, 4}, {6, 7, -6}}, {-0.75f, -2.0f, -1.375f, 0.5f}},
      // t = -6; m22 largest: s = 2 sqrt(1 + 4 + 5 + 6) = 8.
      {"case 4 (m22 largest)", {{-5, 1, 2}, {5, -6, 4}, {6, 7, 4}}, {-1.0f, -1.375f, -2.0f, -0.5f}},
      {"case 4, half turn about z", {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {-0.0f, -0.0f, -1.0f, 0.0f}},
      // t = 2^-20, positive but not above 0.00001.
      {"threshold", {{-0.99999904632568359375, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0, 0}},
  };
  for (const QuaternionCase& c : cases) {
    Md5Matrix m = {};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) m[row][col] = c.m[row][col];
    }
    float q[4];
    QuaternionFromMatrix(m, q);
    if (std::string(c.name) == "threshold") {
      // Case 2 does not apply (m00 is the smallest), case 3 does not (m11 =
      // m22), so case 4: s = 2 sqrt(2 - 2^-20), z = -s / 4, w = 0 (case 1
      // would give w = s / 4 > 0).
      EXPECT_NEAR(q[2], -0.7071066f, 1e-6) << c.name;
      EXPECT_EQ(q[3], 0.0f) << c.name;
      continue;
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(q[i], c.expected[i]) << c.name << " component " << i;
      EXPECT_EQ(std::signbit(q[i]), std::signbit(c.expected[i])) << c.name << " sign of component " << i;
    }
  }
}

TEST(Md5JointMathTest, RebuildsNonPositiveW) {
  EXPECT_EQ(RebuildRotationW(0, 0, 0), -1.0);
  EXPECT_EQ(RebuildRotationW(0.5, 0.5, 0.5), -0.5);
  EXPECT_EQ(RebuildRotationW(1, 1, 0), 0.0);  // x^2 + y^2 + z^2 above 1
  EXPECT_TRUE(std::signbit(RebuildRotationW(1, 0, 0)));  // -sqrt(0)
}

}  // namespace
