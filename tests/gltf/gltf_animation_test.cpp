// Animations sampled into DPM frames, against poses worked out by hand: each
// interpolation (STEP, LINEAR with the shortest arc, CUBICSPLINE with tangents
// scaled by the key interval) on the two-bone quad's tip joint, the frame
// count round(duration x rate) + 1 with halves rounded up, rest values for
// what no channel drives, and scale keys left out with one warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files.h"
#include "gltf_pipeline.h"
#include "two_bone_quad.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kHalf = std::sqrt(0.5);  // sin 45 = cos 45: a quarter turn about z is (0, 0, kHalf, kHalf)

// The quad with one animation "move" whose only channel drives tip.path.
gltf::Document QuadWithTipChannel(const std::string& path, const std::vector<double>& times,
                                  const std::vector<double>& values, const std::string& interpolation) {
  gltf::Document document = TwoBoneQuad();
  gltf::Animation animation;
  animation.name = "move";
  document.AddChannel(&animation, kTipNode, path, times, values, interpolation);
  document.AddAnimation(animation);
  return document;
}

::testing::AssertionResult Convert(const std::string& dir, const gltf::Document& document, int rate,
                                   om::dpm::Model* model, std::string* output = nullptr) {
  if (!gltf::WriteDocument(document, dir + "/quad.gltf", gltf::Layout::kGltfWithBin))
    return ::testing::AssertionFailure() << "cannot write quad.gltf";
  return CompileAndConvert(
      dir, "importgltf \"quad.gltf\" name : \"quad\" axes : keep rate : " + std::to_string(rate) + "\n", model,
      output);
}

struct Sample {
  int frame;  // k: the animation's frame at t0 + k / rate
  Pose tip;
};

TEST(GltfAnimationTest, EachInterpolationSamplesTheHandWorkedPoses) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  // Cubic Hermite over one key interval of length d, s in [0, 1]:
  //   p(s) = h00 p0 + h10 d b0 + h01 p1 + h11 d a1
  //   h00 = 2s3 - 3s2 + 1, h10 = s3 - 2s2 + s, h01 = -2s3 + 3s2, h11 = s3 - s2
  // s = 0.25: h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875
  // s = 0.5:  h00 = 0.5,     h10 = 0.125,    h01 = 0.5,     h11 = -0.125
  // Translation keys p0 = (0, 2, 0) at 0 s, p1 = (0, 4, 0) at 2 s (d = 2),
  // out-tangent b0 = (1, 0, 0), in-tangent a1 = (0, 0, 3):
  //   s = 0.25 (t = 0.5): x = 0.140625 x 2 x 1 = 0.28125,
  //                       y = 0.84375 x 2 + 0.15625 x 4 = 2.3125,
  //                       z = -0.046875 x 2 x 3 = -0.28125
  //   s = 0.5 (t = 1):    x = 0.125 x 2 = 0.25, y = 1 + 2 = 3, z = -0.125 x 6 = -0.75
  // Rotation keys identity and a quarter turn about z (d = 1), zero tangents:
  //   s = 0.5:  0.5 q0 + 0.5 q1 normalised is the eighth turn (45 degrees);
  //   s = 0.25: (0, 0, 0.15625 kHalf, 0.84375 + 0.15625 kHalf) normalised,
  //             an angle of 2 atan2(0.15625 kHalf, 0.84375 + 0.15625 kHalf).
  const double cubicQuarter = 2.0 * std::atan2(0.15625 * kHalf, 0.84375 + 0.15625 * kHalf);
  struct Case {
    const char* what;
    std::string path;
    std::string interpolation;
    std::vector<double> times;
    std::vector<double> values;
    size_t frames;  // round(duration x 4) + 1
    std::vector<Sample> samples;
  };
  const Case cases[] = {
      {"STEP rotation holds each key until the next",
       "rotation", "STEP", {0, 1}, {0, 0, 0, 1, 0, 0, kHalf, kHalf}, 5,
       {{0, RotationZ(0, 0, 2, 0)}, {2, RotationZ(0, 0, 2, 0)}, {3, RotationZ(0, 0, 2, 0)},
        {4, RotationZ(kPi / 2, 0, 2, 0)}}},
      // The second key is the quarter turn's negation: the same rotation, the
      // far hemisphere. The shortest arc turns by 22.5 degrees at 0.25 s.
      {"LINEAR rotation takes the shortest arc",
       "rotation", "", {0, 1}, {0, 0, 0, 1, 0, 0, -kHalf, -kHalf}, 5,
       {{1, RotationZ(kPi / 8, 0, 2, 0)}, {2, RotationZ(kPi / 4, 0, 2, 0)}, {4, RotationZ(kPi / 2, 0, 2, 0)}}},
      // (0, 2, 0) to (0, 4, 2): a quarter of the way is (0, 2.5, 0.5).
      {"LINEAR translation", "translation", "LINEAR", {0, 1}, {0, 2, 0, 0, 4, 2}, 5,
       {{1, TranslationPose(0, 2.5, 0.5)}, {2, TranslationPose(0, 3, 1)}, {4, TranslationPose(0, 4, 2)}}},
      {"LINEAR keys from 1 s on: frame 0 is the first key", "translation", "LINEAR", {1, 2}, {0, 2, 0, 0, 4, 2}, 5,
       {{0, TranslationPose(0, 2, 0)}, {2, TranslationPose(0, 3, 1)}, {4, TranslationPose(0, 4, 2)}}},
      {"CUBICSPLINE translation scales tangents by the interval", "translation", "CUBICSPLINE", {0, 2},
       {9, 9, 9, 0, 2, 0, 1, 0, 0, /**/ 0, 0, 3, 0, 4, 0, 9, 9, 9}, 9,
       {{2, TranslationPose(0.28125, 2.3125, -0.28125)}, {4, TranslationPose(0.25, 3, -0.75)},
        {8, TranslationPose(0, 4, 0)}}},
      {"CUBICSPLINE rotation is normalised", "rotation", "CUBICSPLINE", {0, 1},
       {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, kHalf, kHalf, 0, 0, 0, 0}, 5,
       {{1, RotationZ(cubicQuarter, 0, 2, 0)}, {2, RotationZ(kPi / 4, 0, 2, 0)}, {4, RotationZ(kPi / 2, 0, 2, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    om::dpm::Model model;
    ASSERT_TRUE(Convert(dir.path(), QuadWithTipChannel(c.path, c.times, c.values, c.interpolation), 4, &model));
    ASSERT_EQ(model.frames.size(), 1 + c.frames);
    EXPECT_EQ(model.frames[1].entry.name, "move_0");
    EXPECT_EQ(model.frames.back().entry.name, "move_" + std::to_string(c.frames - 1));
    for (const Sample& sample : c.samples) {
      SCOPED_TRACE("frame " + std::to_string(sample.frame));
      const om::dpm::Frame& frame = model.frames[1 + static_cast<size_t>(sample.frame)];
      ExpectPose(frame.poses[0], TranslationPose(0, 0, 0), 1e-5);  // root has no channel
      ExpectPose(frame.poses[1], sample.tip, 1e-5);
    }
  }
}

// round(duration x rate) + 1 frames, the product in double precision and
// halves rounded up; the duration runs from the first key to the last. Key
// times are float32: 0.45f = 0.44999998 and 0.55f = 0.55000001.
TEST(GltfAnimationTest, FrameCountRoundsDurationTimesRateHalvesUp) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  struct Case {
    double first, last;
    int rate;
    size_t frames;
  };
  const Case cases[] = {
      {0, 0.625, 4, 4},   // 2.5 rounds up to 3 (to even or truncated: 2)
      {0, 0.375, 4, 3},   // 1.5 -> 2
      {1, 1.625, 4, 4},   // 2.5 -> 3, counted from the first key at 1 s
      {0, 0.45, 5, 3},    // 2.2499999 -> 2
      {0, 0.55, 5, 4},    // 2.7500001 -> 3
      {0, 1, 30, 31},     // 30 -> 30
      {0.5, 0.5, 30, 1},  // one key: no duration, one frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " s to " + std::to_string(c.last) + " s at " + std::to_string(c.rate));
    std::vector<double> times = {c.first}, values = {0, 2, 0};
    if (c.last != c.first) {
      times.push_back(c.last);
      values.insert(values.end(), {0, 3, 0});
    }
    ScratchDir dir;
    om::dpm::Model model;
    ASSERT_TRUE(Convert(dir.path(), QuadWithTipChannel("translation", times, values, ""), c.rate, &model));
    EXPECT_EQ(model.frames.size(), 1 + c.frames);
  }
}

// The skeleton takes the bind pose from the inverse bind matrices; a joint
// without a channel keeps its node's own translation and rotation in every
// frame. Root's node is moved to (0, 0, 1) and turned a quarter about z,
// while its inverse bind matrix still says it binds at the origin.
TEST(GltfAnimationTest, BindPoseFromInverseBindMatricesRestValuesInFrames) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  gltf::Document document = QuadWithTipChannel("rotation", {0, 1}, {0, 0, 0, 1, 0, 0, kHalf, kHalf}, "");
  document.node(kRootNode).translation = {{0, 0, 1}};
  document.node(kRootNode).rotation = {{0, 0, kHalf, kHalf}};
  om::dpm::Model model;
  ASSERT_TRUE(Convert(dir.path(), document, 4, &model));
  ASSERT_EQ(model.frames.size(), 6u);
  ExpectPose(model.frames[0].poses[0], TranslationPose(0, 0, 0), 1e-6);  // bind
  ExpectPose(model.frames[0].poses[1], TranslationPose(0, 2, 0), 1e-6);
  for (size_t k = 1; k < model.frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    ExpectPose(model.frames[k].poses[0], RotationZ(kPi / 2, 0, 0, 1), 1e-5);
  }
  ExpectPose(model.frames[3].poses[1], RotationZ(kPi / 4, 0, 2, 0), 1e-5);  // t = 0.5
}

// Scale keys have no place in the formats we write: skipped, with one
// warning however many channels carry them; the poses keep the rest scale 1.
TEST(GltfAnimationTest, ScaleKeysAreSkippedWithOneWarning) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  gltf::Document document = TwoBoneQuad();
  gltf::Animation animation;
  animation.name = "grow";
  document.AddChannel(&animation, kTipNode, "translation", {0, 1}, {0, 2, 0, 0, 4, 0});
  document.AddChannel(&animation, kTipNode, "scale", {0, 1}, {1, 1, 1, 2, 2, 2});
  document.AddChannel(&animation, kRootNode, "scale", {0, 1}, {1, 1, 1, 3, 3, 3});
  document.AddAnimation(animation);
  om::dpm::Model model;
  std::string output;
  ASSERT_TRUE(Convert(dir.path(), document, 2, &model, &output));
  size_t warnings = 0;
  for (size_t at = output.find("Warning"); at != std::string::npos; at = output.find("Warning", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << output;
  ASSERT_EQ(model.frames.size(), 4u);
  EXPECT_EQ(model.frames[1].entry.name, "grow_0");
  ExpectPose(model.frames[2].poses[0], TranslationPose(0, 0, 0), 1e-5);
  ExpectPose(model.frames[2].poses[1], TranslationPose(0, 3, 0), 1e-5);  // t = 0.5, no scale
}

}  // namespace
