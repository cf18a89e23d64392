// The frame pass: the four-points-at-a-time point pass gives the bits of the
// one-point loop (signed zeros, NaN and infinity included), and any number of
// threads hands the consumer the same frames in the same order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "animation_pack.h"
#include "assembled_model.h"
#include "frame_pass.h"
#include "frame_sampler.h"
#include "frame_sampler_for_tests.h"
#include "mesh_group.h"
#include "model_spec.h"
#include "skeleton.h"

namespace ORVA {
namespace {

using testing::AnimationSpec;
using testing::ModelSpec;
using testing::TrackSpec;

struct LoadedModel {
  testing::Bytes container;
  std::unique_ptr<Skeleton> skeleton;
  std::unique_ptr<MeshGroup> group;
  std::unique_ptr<ovSKNAssembledModel> link;
  std::unique_ptr<AnimationPack> pack;
  std::unique_ptr<SequenceSet> sequences;
};

std::unique_ptr<LoadedModel> Load(const ModelSpec& spec) {
  auto model = std::make_unique<LoadedModel>();
  model->container = testing::BuildContainer(spec);
  const uint8_t* bytes = model->container.data();
  const uint32_t size = static_cast<uint32_t>(model->container.size());
  model->skeleton = ValueOrNone(LoadSkeleton(bytes, size));
  model->group = ValueOrNone(LoadMeshGroup(bytes, size, nullptr, kConverterMeshLoadFlags));
  if (model->skeleton && model->group) model->link = ValueOrNone(LinkSkeleton(*model->group, *model->skeleton));
  model->pack = ValueOrNone(LoadAnimationPack(bytes, size));
  if (model->skeleton && model->pack) model->sequences = ValueOrNone(BindSequences(*model->skeleton, *model->pack));
  return model;
}

// A small generator with a fixed sequence, so every run tests the same models.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state_ >> 33) % n);
  }
  float Between(float low, float high) { return low + (high - low) * static_cast<float>(Below(1u << 20)) / (1u << 20); }

 private:
  uint64_t state_;
};

// One mesh over every point, so the loader takes the model.
void AddMesh(ModelSpec& model) {
  testing::MeshSpec mesh;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> coordinates;
  for (uint32_t p = 0; p < model.points.size(); ++p) {
    mesh.points.push_back(p);
    normals.push_back({0.0f, 0.0f, 1.0f});
    coordinates.push_back({0.0f, 0.0f});
  }
  mesh.normals = normals;
  mesh.textures.push_back(testing::TextureSpec{"skin", coordinates, {}});
  model.meshes.push_back(mesh);
}

// An animation turning every bone about x, the angle changing per frame.
AnimationSpec TurningAnimation(const ModelSpec& model, const std::string& name, uint32_t frames, float rate,
                               Random& random) {
  AnimationSpec animation{name, frames, rate, {}};
  for (const testing::BoneSpec& bone : model.bones) {
    std::vector<float> values;
    for (uint32_t k = 0; k < frames; ++k) {
      const float half = random.Between(-1.5f, 1.5f);
      values.push_back(std::sin(half));
      values.push_back(std::cos(half));
    }
    // Position constant, rotation y and z constant: x and w stored as floats.
    animation.tracks.push_back(TrackSpec{bone.name, bone.position, bone.rotation, 0x07 | 0x10 | 0x20,
                                         testing::FloatValues(values)});
  }
  return animation;
}

// How points pick their blends: point p has blend p (as exporters usually
// write them); points pick blends at random among fewer (shared); or point p
// has blend 7919 p mod points, so that every chunk of points uses blends from
// all over the table; or runs of 1 to 9 points share a blend (as the points
// of a rigid part do), so that some groups of four have one blend and some
// have several.
enum class Blends { kOwn, kShared, kSpread, kRuns };

// Random bones, points and blends.
ModelSpec RandomModel(uint64_t seed, uint32_t points, Blends pick) {
  Random random(seed);
  ModelSpec model;
  model.modelName = "random";
  const uint32_t bones = 1 + random.Below(12);
  for (uint32_t b = 0; b < bones; ++b) {
    const float half = random.Between(-1.5f, 1.5f);
    model.bones.push_back({"bone" + std::to_string(b), b ? 1 + random.Below(b) : 0,
                           {random.Between(-2, 2), random.Between(-2, 2), random.Between(-2, 2)},
                           {std::sin(half), 0.0f, 0.0f, std::cos(half)}});
    model.bindings.push_back("bone" + std::to_string(b));
  }
  model.bindings.push_back(std::string("unlinked"));  // follows no bone: stays put
  const uint32_t blends = pick == Blends::kShared ? 1 + random.Below(points) : points;
  for (uint32_t b = 0; b < blends; ++b) {
    std::vector<std::pair<uint32_t, float>> blend;
    const uint32_t weights = 1 + random.Below(4);
    for (uint32_t w = 0; w < weights; ++w)
      blend.push_back({random.Below(static_cast<uint32_t>(model.bindings.size())), random.Between(-0.5f, 1.5f)});
    model.blends.push_back(blend);
  }
  uint32_t run = 0, runBlend = 0;
  for (uint32_t p = 0; p < points; ++p) {
    // Some coordinates exactly zero, to meet signed zeros in the products.
    auto coordinate = [&random]() { return random.Below(8) == 0 ? 0.0f : random.Between(-10, 10); };
    model.points.push_back({coordinate(), coordinate(), coordinate()});
    if (pick == Blends::kRuns && run == 0) {
      run = 1 + random.Below(9);
      runBlend = random.Below(blends);
    }
    if (run > 0) --run;
    model.pointBlends.push_back(pick == Blends::kOwn      ? p
                                : pick == Blends::kShared ? random.Below(blends)
                                : pick == Blends::kRuns   ? runBlend
                                                          : static_cast<uint32_t>(7919ull * p % blends));
  }
  AddMesh(model);
  model.animations.push_back(TurningAnimation(model, "first", 3, 30.0f, random));
  model.animations.push_back(TurningAnimation(model, "empty", 0, 30.0f, random));
  model.animations.push_back(TurningAnimation(model, "second", 2, 7.0f, random));
  return model;
}

bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Every frame of the model by both point passes: the same bounds, bit for bit.
void ExpectPassesAgree(const LoadedModel& model, const std::string& what) {
  ASSERT_TRUE(model.sequences) << what;
  FrameSampler wide(*model.skeleton, *model.group, *model.link, PointPass::kAutomatic);
  FrameSampler portable(*model.skeleton, *model.group, *model.link, PointPass::kPortable);
  PoseRequest bind;
  std::vector<PoseRequest> requests = {bind};
  std::vector<float> times = {0.0f};
  for (uint32_t a = 0; a < model.sequences->Count(); ++a) {
    PoseRequest request;
    request.kind = kPoseAnimation;
    request.binding = &model.sequences->Binding(a);
    for (uint32_t k = 0; k < request.binding->animation->FrameCount(); ++k) {
      requests.push_back(request);
      times.push_back(static_cast<float>(static_cast<double>(k) / request.binding->animation->FrameRate()));
    }
  }
  for (size_t f = 0; f < requests.size(); ++f) {
    const FrameBounds a = wide.Sample(&requests[f], times[f]);
    const FrameBounds b = portable.Sample(&requests[f], times[f]);
    EXPECT_TRUE(SameBits(&a, &b, sizeof a)) << what << ", frame " << f << ": min x " << a.mins[0] << " / "
                                            << b.mins[0] << ", radius " << a.allRadius << " / " << b.allRadius;
  }
}

TEST(PointPass, FourAtATimeGivesTheBitsOfTheOnePointLoop) {
  if (!WidePointPassAvailable()) GTEST_SKIP() << "this processor has no four-point pass; both passes are the same";
  // Point counts around the four-point groups and the 256-point chunks.
  const uint32_t counts[] = {1, 2, 3, 4, 5, 7, 8, 255, 256, 257, 515, 1037, 3001};
  const char* names[] = {"own", "shared", "spread", "runs"};
  for (const uint32_t points : counts) {
    for (const Blends pick : {Blends::kOwn, Blends::kShared, Blends::kSpread, Blends::kRuns}) {
      const int kind = static_cast<int>(pick);
      const std::unique_ptr<LoadedModel> model = Load(RandomModel(points * 3 + kind, points, pick));
      ExpectPassesAgree(*model, std::to_string(points) + " points, " + names[kind] + " blends");
    }
  }
}

// One bone at the origin, weight 1e-20: a point at x = +-1e-30 lands at
// +-1e-50, which rounds to a float32 zero of the same sign. Both bounds of x
// are then the zero of the first point, wherever it sits among the lanes
// (after points at 1, a later lane may hold the first zero).
TEST(PointPass, SignedZerosKeepTheFirstPointsSign) {
  const char* patterns[] = {"+---", "-+++", "---+-", "+-", "-+", "-----+", "++++-", "----+---", "---------+",
                            "----++++", "++++----", "1-++++++", "1+------", "11-+1+++"};
  for (const char* pattern : patterns) {
    ModelSpec spec;
    spec.modelName = "zeros";
    spec.bones = {{"root", 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    spec.bindings = {std::string("root")};
    spec.blends = {{{0, 1e-20f}}};
    for (const char* sign = pattern; *sign; ++sign) {
      spec.points.push_back({*sign == '+' ? 1e-30f : *sign == '-' ? -1e-30f : 1.0f, 1.0f, 2.0f});
      spec.pointBlends.push_back(0);
    }
    AddMesh(spec);
    const std::unique_ptr<LoadedModel> model = Load(spec);
    ASSERT_TRUE(model->link) << pattern;
    FrameSampler sampler(*model->skeleton, *model->group, *model->link);
    const FrameBounds bounds = sampler.Sample(nullptr, 0.0f);
    // The first zero decides; a point at 1 ('1') is no zero but the maximum.
    const bool negative = std::string(pattern).find_first_of("+-") == std::string(pattern).find('-');
    EXPECT_EQ(bounds.mins[0], 0.0f) << pattern;
    EXPECT_EQ(std::signbit(bounds.mins[0]), negative) << pattern;
    if (!std::strchr(pattern, '1')) {
      EXPECT_EQ(std::signbit(bounds.maxs[0]), negative) << pattern;
    }
    ExpectPassesAgree(*model, pattern);
  }
}

// Each row is summed left to right, ((m0 x + m1 y) + m2 z) + m3, in double.
// One bone turned by q in frame 1 (weight 1, bind pose at the origin, so the
// blend matrix is q's matrix exactly); four copies of a point whose first and
// third products cancel exactly, while the tiny middle one is lost when added
// to the first: the row gives 0, where any other order would give about
// 2^-41. The bounds of that row's axis show which.
TEST(PointPass, RowsAreSummedLeftToRight) {
  const BoneTransform turn{{0.3f, 0.5f, 0.1f, 0.806226f}, {0.0f, 0.0f, 0.0f}};
  const Matrix34 m = turn.ToMatrix();
  for (int row = 0; row < 3; ++row) {
    for (const float sign : {1.0f, -1.0f}) {
      const float scale = 65536.0f;
      const float x = m.m[row][2] * scale, y = sign * std::ldexp(1.0f, -40), z = -m.m[row][0] * scale;
      const double r0 = m.m[row][0], r1 = m.m[row][1], r2 = m.m[row][2], r3 = m.m[row][3];
      const float leftToRight = static_cast<float>(((r0 * x + r1 * y) + r2 * z) + r3);
      const float otherOrder = static_cast<float>(((r0 * x + r2 * z) + r1 * y) + r3);
      ASSERT_NE(leftToRight, otherOrder) << "row " << row;  // the case tells the orders apart

      ModelSpec spec;
      spec.modelName = "rows";
      spec.bones = {{"root", 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
      spec.bindings = {std::string("root")};
      spec.blends = {{{0, 1.0f}}};
      for (int copy = 0; copy < 5; ++copy) {
        spec.points.push_back({x, y, z});
        spec.pointBlends.push_back(0);
      }
      AddMesh(spec);
      AnimationSpec animation{std::string("turn"), 2, 1.0f, {}};
      animation.tracks.push_back(TrackSpec{std::string("root"), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0x07,
                                           testing::FloatValues({0, 0, 0, 1, turn.rotation[0], turn.rotation[1],
                                                                 turn.rotation[2], turn.rotation[3]})});
      spec.animations.push_back(animation);
      const std::unique_ptr<LoadedModel> model = Load(spec);
      ASSERT_TRUE(model->sequences);
      for (const PointPass pass : {PointPass::kAutomatic, PointPass::kPortable}) {
        FrameSampler sampler(*model->skeleton, *model->group, *model->link, pass);
        PoseRequest request;
        request.kind = kPoseAnimation;
        request.binding = &model->sequences->Binding(0);
        const FrameBounds bounds = sampler.Sample(&request, 1.0f);
        EXPECT_TRUE(SameBits(&bounds.mins[row], &leftToRight, sizeof(float)))
            << "row " << row << ", sign " << sign << ": " << bounds.mins[row] << " for " << leftToRight;
        EXPECT_TRUE(SameBits(&bounds.maxs[row], &leftToRight, sizeof(float))) << "row " << row;
      }
    }
  }
}

// Weights that are NaN or infinite (the file may hold any float) make NaN
// and infinite points: NaN never enters the bounds, infinity does.
TEST(PointPass, NanAndInfinitePointsAsInTheOnePointLoop) {
  ModelSpec spec = RandomModel(99, 37, Blends::kOwn);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  spec.blends[1] = {{0, nan}};
  spec.blends[6] = {{0, infinity}};
  spec.blends[7] = {{0, -infinity}, {1, 0.5f}};
  spec.blends[12] = {{0, nan}};
  const std::unique_ptr<LoadedModel> model = Load(spec);
  ExpectPassesAgree(*model, "NaN and infinite weights");
  FrameSampler sampler(*model->skeleton, *model->group, *model->link);
  const FrameBounds bounds = sampler.Sample(nullptr, 0.0f);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FALSE(std::isnan(bounds.mins[axis]));
    EXPECT_FALSE(std::isnan(bounds.maxs[axis]));
  }
}

// What a consumer was handed, frame by frame.
class RecordingConsumer : public FrameConsumer {
 public:
  explicit RecordingConsumer(uint32_t bones) : bones_(bones) {}
  void Frame(uint32_t index, const FrameBounds& bounds, const Matrix34* local) override {
    indices.push_back(index);
    this->bounds.push_back(bounds);
    locals.emplace_back(local, local + bones_);
  }
  std::vector<uint32_t> indices;
  std::vector<FrameBounds> bounds;
  std::vector<std::vector<Matrix34>> locals;

 private:
  uint32_t bones_;
};

// A random model with a fourth, longer animation of `frames` frames.
std::unique_ptr<LoadedModel> LongModel(uint64_t seed, uint32_t points, uint32_t frames) {
  ModelSpec spec = RandomModel(seed, points, Blends::kOwn);
  Random random(seed + 1);
  spec.animations.push_back(TurningAnimation(spec, "long", frames, 24.0f, random));
  return Load(spec);
}

TEST(FramePass, AnyThreadCountHandsOverTheSameFramesInOrder) {
  const std::unique_ptr<LoadedModel> model = LongModel(7, 600, 23);
  ASSERT_TRUE(model->sequences);
  const uint32_t bones = model->skeleton->BoneCount();
  const FrameTables tables(*model->skeleton, *model->group, *model->link);
  const FrameNumbering numbering(*model->sequences);
  ASSERT_EQ(numbering.Total(), 1u + 3 + 0 + 2 + 23);

  // One thread with the one-point loop: the frames as they always were.
  RecordingConsumer expected(bones);
  SampleFrames(tables, *model->sequences, numbering, 1, expected, PointPass::kPortable);
  ASSERT_EQ(expected.indices.size(), 29u);
  for (uint32_t f = 0; f < expected.indices.size(); ++f) EXPECT_EQ(expected.indices[f], f);

  for (const unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
    RecordingConsumer got(bones);
    SampleFrames(tables, *model->sequences, numbering, threads, got);
    ASSERT_EQ(got.indices, expected.indices) << threads << " threads";
    for (size_t f = 0; f < got.indices.size(); ++f) {
      EXPECT_TRUE(SameBits(&got.bounds[f], &expected.bounds[f], sizeof(FrameBounds))) << threads << " threads, frame " << f;
      EXPECT_TRUE(SameBits(got.locals[f].data(), expected.locals[f].data(), bones * sizeof(Matrix34)))
          << threads << " threads, frame " << f;
    }
  }
}

// A consumer that fails stops the pass: the exception comes out of
// SampleFrames after the workers have ended, and no frame follows it.
TEST(FramePass, ConsumerFailureStopsEveryThread) {
  const std::unique_ptr<LoadedModel> model = LongModel(11, 300, 40);
  ASSERT_TRUE(model->sequences);
  const FrameTables tables(*model->skeleton, *model->group, *model->link);
  const FrameNumbering numbering(*model->sequences);
  class FailingConsumer : public FrameConsumer {
   public:
    void Frame(uint32_t index, const FrameBounds&, const Matrix34*) override {
      ++calls;
      if (index == 5) throw std::runtime_error("disk full");
    }
    int calls = 0;
  };
  for (const unsigned threads : {1u, 2u, 3u}) {
    FailingConsumer consumer;
    EXPECT_THROW(SampleFrames(tables, *model->sequences, numbering, threads, consumer), std::runtime_error) << threads;
    EXPECT_EQ(consumer.calls, 6) << threads;
  }
}

}  // namespace
}  // namespace ORVA

namespace ORVA {
namespace {

// Workers are started for work that pays: an automatic count leaves a small
// model on one thread, a count asked for is kept, and neither passes the
// scratch budget.
TEST(FramePass, ThreadsAreStartedWithinABudget) {
  const std::unique_ptr<LoadedModel> model = LongModel(13, 600, 40);
  ASSERT_TRUE(model->sequences);
  const FrameTables tables(*model->skeleton, *model->group, *model->link);
  const uint64_t points = model->group->PointCount();
  EXPECT_EQ(ThreadsWorthStarting(tables, 46, kAutomaticThreads), 1u);
  EXPECT_EQ(ThreadsWorthStarting(tables, 46, 3), 3u);
  const uint64_t frames = (64 * kMinPointFramesPerWorker + points - 1) / points;  // 64 workers' worth
  EXPECT_EQ(ThreadsWorthStarting(tables, frames, kAutomaticThreads), std::min(UsableCores(), 64u));
  EXPECT_LE(ThreadsWorthStarting(tables, frames, 1024) * tables.ScratchBytes(), kScratchBudgetBytes);
  EXPECT_GE(UsableCores(), 1u);
}

}  // namespace
}  // namespace ORVA
