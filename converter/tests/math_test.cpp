// Bone transforms, slerp branches and where animation sampling falls
// between frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bone_transform.h"
#include "frame_sequence.h"
#include "quaternion.h"

namespace ORVA {
namespace {

void ExpectQuaternion(const Quaternion& q, float x, float y, float z, float w) {
  EXPECT_NEAR(q.x, x, 1e-6f);
  EXPECT_NEAR(q.y, y, 1e-6f);
  EXPECT_NEAR(q.z, z, 1e-6f);
  EXPECT_NEAR(q.w, w, 1e-6f);
}

TEST(BoneTransformMath, MatrixInverseAndComposition) {
  // A quarter turn about x: (sin 45, 0, 0, cos 45) maps y to z.
  const float s = std::sqrt(0.5f);
  const BoneTransform turn{{s, 0, 0, s}, {1, 2, 3}};
  const Matrix34 m = turn.ToMatrix();
  const float expected[3][4] = {{1, 0, 0, 1}, {0, 0, -1, 2}, {0, 1, 0, 3}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-7f) << r << "," << c;

  // The rigid inverse undoes the transform: (x, y, z, 1) -> back.
  const Matrix34 inverse = RigidInverse(m);
  const Vector4 p{4, 5, 6, 1};
  const Vector4 moved = TransformVector(m, p);
  EXPECT_NEAR(moved.x, 5, 1e-6f);
  EXPECT_NEAR(moved.y, -4, 1e-6f);
  EXPECT_NEAR(moved.z, 8, 1e-6f);
  const Vector4 back = TransformVector(inverse, moved);
  EXPECT_NEAR(back.x, 4, 1e-5f);
  EXPECT_NEAR(back.y, 5, 1e-5f);
  EXPECT_NEAR(back.z, 6, 1e-5f);
  // Directions (w = 0) are not translated, and w passes through.
  const Vector4 direction = TransformVector(m, Vector4{0, 1, 0, 0});
  EXPECT_NEAR(direction.z, 1, 1e-7f);
  EXPECT_EQ(direction.w, 0.0f);

  // Composition applies the right matrix first.
  const Matrix34 shift = BoneTransform{{0, 0, 0, 1}, {10, 0, 0}}.ToMatrix();
  const Vector4 composed = TransformVector(MultiplyAffine(shift, m), p);
  EXPECT_NEAR(composed.x, 15, 1e-5f);
  EXPECT_NEAR(composed.y, -4, 1e-5f);
}

TEST(SlerpBranches, EndsShortArcLinearBlendAndTrueSlerp) {
  const Quaternion identity{0, 0, 0, 1};
  const float s = std::sqrt(0.5f);
  const Quaternion quarterZ{0, 0, s, s};

  // r = 0 and r = 1 return the inputs exactly, even unnormalized ones.
  const Quaternion odd{0.1f, 0.2f, 0.3f, 0.4f};
  const Quaternion r0 = Slerp(odd, quarterZ, 0.0f);
  EXPECT_EQ(r0.x, 0.1f);
  EXPECT_EQ(r0.w, 0.4f);
  const Quaternion r1 = Slerp(odd, Quaternion{-0.5f, 0.5f, -0.5f, 0.5f}, 1.0f);
  EXPECT_EQ(r1.x, -0.5f);
  EXPECT_EQ(r1.w, 0.5f);

  // 0.05 <= c <= 0.95: true slerp, half way is an eighth turn about z.
  ExpectQuaternion(Slerp(identity, quarterZ, 0.5f), 0, 0, std::sin(0.3926991f), std::cos(0.3926991f));

  // c < 0: the second quaternion is negated, so the short way is taken.
  const Quaternion negated{0, 0, -s, -s};
  ExpectQuaternion(Slerp(identity, negated, 0.5f), 0, 0, std::sin(0.3926991f), std::cos(0.3926991f));

  // c > 0.95: normalized linear blend.
  const Quaternion near{0, 0, 0.1f, std::sqrt(1.0f - 0.01f)};
  const Quaternion blended = Slerp(identity, near, 0.5f);
  const float lx = 0.05f, lw = (1.0f + std::sqrt(0.99f)) / 2;
  const float length = std::sqrt(lx * lx + lw * lw);
  ExpectQuaternion(blended, 0, 0, lx / length, lw / length);

  // Far apart (c < 0.95), perpendicular ones included: a rotation along the
  // great circle, a quarter of the way is an eighth turn here.
  const Quaternion xAxis{1, 0, 0, 0};
  ExpectQuaternion(Slerp(identity, xAxis, 0.25f), std::sin(0.3926991f), 0, 0, std::cos(0.3926991f));

  // Normalizing the zero quaternion gives the identity.
  ExpectQuaternion(Normalize(Quaternion{0, 0, 0, 0}), 0, 0, 0, 1);
}

float Angle(const Quaternion& a, const Quaternion& b) {
  const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                     static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w;
  return static_cast<float>(std::acos(std::fmin(1.0, std::fabs(dot))));
}

// Perpendicular and nearly perpendicular rotations: the halfway rotation is a
// unit quaternion at equal angles from both ends (half the angle between
// them), and a quarter of the way lies at a quarter of that angle.
TEST(SlerpBranches, HalfwayBetweenPerpendicularRotationsIsAtEqualAngles) {
  const float h = std::sqrt(0.5f);
  const float n = 1.0f / std::sqrt(30.0f);
  const struct {
    const char* what;
    Quaternion q1, q2;
  } cases[] = {
      {"z turn to identity", {0, 0, 1, 0}, {0, 0, 0, 1}},
      {"identity to x turn", {0, 0, 0, 1}, {1, 0, 0, 0}},
      {"x turn to y turn", {1, 0, 0, 0}, {0, 1, 0, 0}},
      {"quarter turns about z and x", {0, 0, h, h}, {h, 0, 0, -h}},
      {"general pair", {1 * n, 2 * n, 3 * n, 4 * n}, {2 * n, -1 * n, 4 * n, -3 * n}},
      {"dot 0.03", {0, 0, 0, 1}, {std::sqrt(1.0f - 0.03f * 0.03f), 0, 0, 0.03f}},
      {"dot -0.04, taken the short way", {0, 0, 0, 1}, {0, std::sqrt(1.0f - 0.04f * 0.04f), 0, -0.04f}},
  };
  for (const auto& c : cases) {
    const float whole = Angle(c.q1, c.q2);
    const Quaternion half = Slerp(c.q1, c.q2, 0.5f);
    EXPECT_NEAR(Angle(half, c.q1), whole / 2, 1e-5f) << c.what;
    EXPECT_NEAR(Angle(half, c.q2), whole / 2, 1e-5f) << c.what;
    EXPECT_NEAR(Angle(half, half), 0.0f, 1e-3f) << c.what;  // unit length
    const Quaternion quarter = Slerp(c.q1, c.q2, 0.25f);
    EXPECT_NEAR(Angle(quarter, c.q1), whole / 4, 1e-5f) << c.what;
    EXPECT_NEAR(Angle(quarter, c.q2), 3 * whole / 4, 1e-5f) << c.what;
  }
}

TEST(FrameSampling, TimesLandingAtFrameBoundaries) {
  // At 30 frames per second frame 63 is sampled at 62.999996: frames 62 and
  // 63 are blended with a weight just below 1.
  const float t63 = static_cast<float>(63.0 / 30.0);
  FramePair pair = ChooseFramePair(t63, 30.0f, 100, false);
  EXPECT_EQ(pair.i, 62u);
  EXPECT_EQ(pair.j, 63u);
  EXPECT_GT(pair.r, 0.99999f);
  EXPECT_LT(pair.r, 1.0f);

  // At 25 frames per second frame 15 lands just above 15: a weight near 0 on frame 16.
  pair = ChooseFramePair(static_cast<float>(15.0 / 25.0), 25.0f, 100, false);
  EXPECT_EQ(pair.i, 15u);
  EXPECT_EQ(pair.j, 16u);
  EXPECT_GT(pair.r, 0.0f);
  EXPECT_LT(pair.r, 1e-5f);

  // An exact frame is decoded directly.
  pair = ChooseFramePair(0.5f, 10.0f, 100, false);
  EXPECT_EQ(pair.i, 5u);
  EXPECT_EQ(pair.j, 5u);

  // Not looping: clamped at both ends without blending.
  pair = ChooseFramePair(99.5f, 1.0f, 10, false);
  EXPECT_EQ(pair.i, 9u);
  EXPECT_EQ(pair.j, 9u);
  pair = ChooseFramePair(-0.5f, 1.0f, 10, false);
  EXPECT_EQ(pair.i, 0u);
  EXPECT_EQ(pair.j, 0u);

  // Looping wraps, also below 0 (-0.25 is frame -1 + 0.75, that is 9 then 0).
  pair = ChooseFramePair(9.5f, 1.0f, 10, true);
  EXPECT_EQ(pair.i, 9u);
  EXPECT_EQ(pair.j, 0u);
  EXPECT_FLOAT_EQ(pair.r, 0.5f);
  pair = ChooseFramePair(-0.25f, 1.0f, 10, true);
  EXPECT_EQ(pair.i, 9u);
  EXPECT_EQ(pair.j, 0u);
  EXPECT_FLOAT_EQ(pair.r, 0.75f);

  // Times far outside any int range, infinite or NaN stay in range.
  const float huge = 1e30f, inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float t : {huge, -huge, inf, -inf, nan}) {
    for (bool loop : {false, true}) {
      pair = ChooseFramePair(t, 30.0f, 7, loop);
      EXPECT_LT(pair.i, 7u) << t << " " << loop;
      EXPECT_LT(pair.j, 7u) << t << " " << loop;
    }
  }
}

TEST(TrackDecoding, StoredComponentsInt16AndRebuiltW) {
  // Flags 0x7F: nothing per frame; w rebuilt from x, y, z of the base.
  TrackDecoder constant;
  constant.flags = 0x7F;
  constant.baseTransform = BoneTransform{{0.6f, 0, 0, -0.9f}, {1, 2, 3}};
  const BoneTransform c = constant.DecodeFrame(5);
  EXPECT_FLOAT_EQ(c.rotation[3], 0.8f);
  EXPECT_EQ(c.position[2], 3.0f);

  // Int16 rotation (bit 7) with w not stored (bit 6), positions x and z stored.
  TrackDecoder packed;
  packed.flags = 0x80 | 0x40 | 0x02;
  packed.floatPerFrame = 2;
  packed.int16PerFrame = 3;
  packed.floatValues.Allocate(4);
  packed.int16Values.Allocate(6);
  const float floats[4] = {1, 2, 3, 4};
  const int16_t shorts[6] = {0, 0, 0, 32767, -32767, 0};
  for (int i = 0; i < 4; ++i) packed.floatValues[i] = floats[i];
  for (int i = 0; i < 6; ++i) packed.int16Values[i] = shorts[i];
  packed.baseTransform = BoneTransform{{0, 0, 0, 1}, {0, 9, 0}};
  const BoneTransform f1 = packed.DecodeFrame(1);
  EXPECT_EQ(f1.position[0], 3.0f);
  EXPECT_EQ(f1.position[1], 9.0f);
  EXPECT_EQ(f1.position[2], 4.0f);
  EXPECT_EQ(f1.rotation[0], 1.0f);
  EXPECT_EQ(f1.rotation[1], -1.0f);
  EXPECT_EQ(f1.rotation[2], 0.0f);
  EXPECT_EQ(f1.rotation[3], 0.0f);  // 1 - 1 - 1 < 0 gives 0
}

TEST(FrameSequenceEvaluate, NoFramesHoldsTheBasePose) {
  ovFrameSequence sequence;
  sequence.frameRate = 30.0f;
  sequence.tracks.Allocate(1);
  sequence.tracks[0].baseTransform = BoneTransform{{0, 1, 0, 0}, {5, 6, 7}};
  BoneTransform out;
  sequence.Evaluate(out, 0, 1.5f, true, 0);
  EXPECT_EQ(out.rotation[1], 1.0f);
  EXPECT_EQ(out.position[0], 5.0f);
}

}  // namespace
}  // namespace ORVA
