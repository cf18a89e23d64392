// The shared Int16 rotation encoding: integer part of v * 32767 toward zero,
// clamped to -32767..32767, NaN to 0; decoding divides by 32767.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "om_schema.h"

namespace {

TEST(RotationInt16, EncodesTruncatesClampsAndMapsNaNToZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int16_t encoded;
  } cases[] = {
      {1.0, 32767},   {-1.0, -32767},  {0.0, 0},         {0.5, 16383},      {-0.5, -16383},
      {0.99999, 32766}, {1.5, 32767},  {-1.5, -32767},   {2.0, 32767},      {-40000.0, -32767},
      {inf, 32767},   {-inf, -32767},  {std::nan(""), 0}, {1.0 / 32767, 1}, {-0.9999 / 32767, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRotationInt16(c.value), c.encoded) << c.value;
  EXPECT_EQ(DecodeRotationInt16(32767), 1.0);
  EXPECT_EQ(DecodeRotationInt16(-32767), -1.0);
  EXPECT_EQ(DecodeRotationInt16(0), 0.0);
}

}  // namespace
