// A conversion keeps no state between runs: two conversions in one process
// give the bytes of two separate processes, and frames sampled with separate
// scratch over one set of model tables match frames sampled one by one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation_pack.h"
#include "assembled_model.h"
#include "converter_driver.h"
#include "files.h"
#include "frame_sampler.h"
#include "frame_sampler_for_tests.h"
#include "mesh_group.h"
#include "model_spec.h"
#include "process.h"
#include "skeleton.h"

namespace ORVA {
namespace {

// A second model: the two-bone model with a longer, looping-free animation
// that turns the arm through several poses.
testing::ModelSpec SwingingModel() {
  testing::ModelSpec model = testing::TwoBoneModel();
  model.animations[0].name = std::string("swing");
  testing::AnimationSpec longer = model.animations[0];
  longer.name = std::string("wave");
  longer.frameCount = 4;
  longer.rate = 4.0f;
  longer.tracks.resize(1);
  longer.tracks[0].bone = std::string("arm");
  longer.tracks[0].flags = 0x07;  // rotation only
  longer.tracks[0].frames = testing::FloatValues({0, 0, 1, 0, 0, 0, 0.6f, 0.8f, 0, 0, 0, 1, 0, 0, -0.6f, 0.8f});
  model.animations.push_back(longer);
  return model;
}

int RunInProcess(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"omrf2dpm"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunConverter(static_cast<int>(argv.size()), pointers.data());
}

// Runs in the given folder and returns to the test's own folder afterwards.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(getcwd(nullptr, 0)) { EXPECT_EQ(chdir(folder.c_str()), 0); }
  ~InFolder() {
    EXPECT_EQ(chdir(previous_), 0);
    free(previous_);
  }

 private:
  char* previous_;
};

TEST(ConverterState, TwoConversionsInOneProcessMatchTwoProcesses) {
  const testing::Bytes first = testing::BuildContainer(testing::TwoBoneModel());
  const testing::Bytes second = testing::BuildContainer(SwingingModel());
  ScratchDir inProcess, separate;
  for (const ScratchDir* dir : {&inProcess, &separate}) {
    ASSERT_TRUE(WriteFileBytes(dir->File("one.omdl"), Bytes(first.begin(), first.end())));
    ASSERT_TRUE(WriteFileBytes(dir->File("two.omdl"), Bytes(second.begin(), second.end())));
  }
  {
    InFolder here(inProcess.path());
    EXPECT_EQ(RunInProcess({"one.omdl", "one.dpm"}), 0);
    // A failed run in between leaves nothing behind for the next one.
    EXPECT_EQ(RunInProcess({"one.omdl", "one.omdl"}), 255);
    EXPECT_EQ(RunInProcess({"two.omdl", "two.dpm"}), 0);
    // The same output names again: the first run's files are not held open.
    EXPECT_EQ(RunInProcess({"one.omdl", "one.dpm"}), 0);
  }
  for (const char* input : {"one", "two"}) {
    const ProcessResult result =
        RunProgram({BuiltProgram("omrf2dpm"), std::string(input) + ".omdl", std::string(input) + ".dpm"}, separate.path());
    EXPECT_EQ(result.status, 0) << result.output;
  }
  for (const char* name : {"one.dpm", "one.qc", "one.qh", "two.dpm", "two.qc", "two.qh"}) {
    Bytes a, b;
    ASSERT_TRUE(ReadFileBytes(inProcess.File(name), &a)) << name;
    ASSERT_TRUE(ReadFileBytes(separate.File(name), &b)) << name;
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, b) << name;
  }
}

struct LoadedModel {
  std::unique_ptr<Skeleton> skeleton;
  std::unique_ptr<MeshGroup> group;
  std::unique_ptr<ovSKNAssembledModel> link;
  std::unique_ptr<AnimationPack> pack;
  std::unique_ptr<SequenceSet> sequences;
};

LoadedModel Load(const testing::Bytes& container) {
  LoadedModel model;
  const uint32_t size = static_cast<uint32_t>(container.size());
  model.skeleton = ValueOrNone(LoadSkeleton(container.data(), size));
  model.group = ValueOrNone(LoadMeshGroup(container.data(), size, nullptr, kConverterMeshLoadFlags));
  model.link = ValueOrNone(LinkSkeleton(*model.group, *model.skeleton));
  model.pack = ValueOrNone(LoadAnimationPack(container.data(), size));
  model.sequences = ValueOrNone(BindSequences(*model.skeleton, *model.pack));
  return model;
}

bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Every frame of the wave animation sampled by one sampler in order, and by
// two scratches over shared tables in an interleaved, reversed order.
TEST(ConverterState, SharedTablesWithSeparateScratchGiveTheSameFrames) {
  const LoadedModel model = Load(testing::BuildContainer(SwingingModel()));
  ASSERT_TRUE(model.sequences);
  const SequenceBinding& wave = model.sequences->Binding(1);
  const uint32_t frames = wave.animation->FrameCount();
  const uint32_t bones = model.skeleton->BoneCount();
  PoseRequest request;
  request.kind = kPoseAnimation;
  request.binding = &wave;
  auto timeOf = [&](uint32_t k) { return static_cast<float>(static_cast<double>(k) / wave.animation->FrameRate()); };

  FrameSampler sequential(*model.skeleton, *model.group, *model.link);
  std::vector<FrameBounds> expectedBounds;
  std::vector<std::vector<Matrix34>> expectedLocal;
  FrameBounds expectedModel = EmptyModelBounds();
  for (uint32_t k = 0; k < frames; ++k) {
    expectedBounds.push_back(sequential.Sample(&request, timeOf(k)));
    expectedLocal.emplace_back(sequential.LocalMatrices(), sequential.LocalMatrices() + bones);
    MergeFrameBounds(expectedModel, expectedBounds.back());
  }

  const FrameTables tables(*model.skeleton, *model.group, *model.link);
  FrameScratch even(tables), odd(tables);
  std::vector<FrameBounds> bounds(frames);
  for (uint32_t step = 0; step < frames; ++step) {
    const uint32_t k = frames - 1 - step;
    FrameScratch& scratch = k % 2 ? odd : even;
    bounds[k] = scratch.Sample(&request, timeOf(k));
    EXPECT_TRUE(SameBits(scratch.LocalMatrices(), expectedLocal[k].data(), bones * sizeof(Matrix34))) << "frame " << k;
    EXPECT_TRUE(SameBits(&bounds[k], &expectedBounds[k], sizeof(FrameBounds))) << "frame " << k;
  }
  FrameBounds merged = EmptyModelBounds();
  for (const FrameBounds& frame : bounds) MergeFrameBounds(merged, frame);
  EXPECT_TRUE(SameBits(&merged, &expectedModel, sizeof(FrameBounds)));
  // The wave moves the arm, so the frames differ and the merge widens the box.
  EXPECT_FALSE(SameBits(&bounds[1], &bounds[3], sizeof(FrameBounds)));
}

// Merging keeps the first of equal values, so +0 is not replaced by a later -0.
TEST(ConverterState, MergeKeepsTheFirstOfEqualValues) {
  FrameBounds model = EmptyModelBounds();
  MergeFrameBounds(model, FrameBounds{{0.0f, 1, 2}, {0.0f, 3, 4}, 5, 6});
  MergeFrameBounds(model, FrameBounds{{-0.0f, 2, 1}, {-0.0f, 2, 5}, 4, 7});
  EXPECT_FALSE(std::signbit(model.mins[0]));
  EXPECT_FALSE(std::signbit(model.maxs[0]));
  const float mins[3] = {0, 1, 1}, maxs[3] = {0, 3, 5};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(model.mins[axis], mins[axis]);
    EXPECT_EQ(model.maxs[axis], maxs[axis]);
  }
  EXPECT_EQ(model.yawRadius, 5.0f);
  EXPECT_EQ(model.allRadius, 7.0f);
}

}  // namespace
}  // namespace ORVA
