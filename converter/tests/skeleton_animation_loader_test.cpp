// LoadSkeleton, LoadAnimationPack, BindSequences and ComputePose.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "animation_pack.h"
#include "model_spec.h"
#include "om_schema.h"
#include "pose.h"
#include "skeleton.h"

namespace ORVA {
namespace {

using testing::Bytes;
using testing::ModelSpec;

// The loaded part, or none with the error in *error.
template <typename T>
std::unique_ptr<T> ValueOrNone(Loaded<T> loaded, om::Error* error) {
  if (loaded.Ok()) return std::move(loaded.Value());
  if (error) *error = loaded.Failure();
  return nullptr;
}

std::unique_ptr<Skeleton> LoadBones(const Bytes& container, om::Error* error = nullptr) {
  return ValueOrNone(LoadSkeleton(container.data(), static_cast<uint32_t>(container.size())), error);
}

std::unique_ptr<AnimationPack> LoadPack(const Bytes& container, om::Error* error = nullptr) {
  return ValueOrNone(LoadAnimationPack(container.data(), static_cast<uint32_t>(container.size())), error);
}

// An error's first line, record and reason, for comparing them at once.
std::string WhatRecordWhy(const om::Error& error) {
  return error.what + " | " + error.where.record + " | " + error.why;
}

TEST(SkeletonLoader, BonesParentsAndInverseBinds) {
  auto skeleton = LoadBones(testing::BuildContainer(testing::TwoBoneModel()));
  ASSERT_TRUE(skeleton);
  ASSERT_EQ(skeleton->BoneCount(), 2u);
  EXPECT_EQ(skeleton->BoneName(1), "arm");
  EXPECT_EQ(skeleton->BoneParent(0), -1);
  EXPECT_EQ(skeleton->BoneParent(1), 0);
  // The arm sits at (1, 2, 7) turned half a turn: inverse [diag(-1, -1, 1) | (1, 2, -7)].
  const Matrix34& inverse = skeleton->InverseBindMatrix(1);
  const float expected[3][4] = {{-1, 0, 0, 1}, {0, -1, 0, 2}, {0, 0, 1, -7}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(inverse.m[r][c], expected[r][c]) << r << "," << c;

  ModelSpec none = testing::TwoBoneModel();
  none.bones.clear();
  auto empty = LoadBones(testing::BuildContainer(none));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->BoneCount(), 0u);
}

TEST(SkeletonLoader, RefusesForwardParentsMissingAndShortSkeletons) {
  const std::string malformed = "Asset data was malformed | AX3Skeleton two | ";
  om::Error error;
  ModelSpec self = testing::TwoBoneModel();
  self.bones[0].parentField = 1;  // bone 0 would be its own parent
  EXPECT_FALSE(LoadBones(testing::BuildContainer(self), &error));
  EXPECT_EQ(WhatRecordWhy(error), malformed + "bone 0: parent field 1 must be 0: the first bone has no earlier one");
  ModelSpec forward = testing::TwoBoneModel();
  forward.bones[1].parentField = 3;
  EXPECT_FALSE(LoadBones(testing::BuildContainer(forward), &error));
  EXPECT_EQ(WhatRecordWhy(error),
            malformed + "bone 1: parent field 3 does not name an earlier bone (0 for none, 1 to 1)");
  ModelSpec missing = testing::TwoBoneModel();
  missing.withSkeleton = false;
  EXPECT_FALSE(LoadBones(testing::BuildContainer(missing), &error));
  EXPECT_EQ(WhatRecordWhy(error), " |  | no AX3Skeleton record");
  Bytes cut = testing::BuildContainer(testing::TwoBoneModel());
  EXPECT_FALSE(LoadBones(Bytes(cut.begin(), cut.begin() + cut.size() / 2), &error));
  EXPECT_FALSE(error.why.empty());
}

TEST(AnimationPackLoader, ReadsTracksAndRefusesBadRatesAndNames) {
  auto pack = LoadPack(testing::BuildContainer(testing::TwoBoneModel()));
  ASSERT_TRUE(pack);
  ASSERT_EQ(pack->Count(), 1u);
  const ovFrameSequence& run = pack->Sequence(0);
  EXPECT_EQ(run.name, "run");
  EXPECT_EQ(run.FrameCount(), 2u);
  EXPECT_EQ(run.FrameRate(), 10.0f);
  EXPECT_EQ(run.trackNames[0], "arm");
  EXPECT_EQ(run.tracks[0].floatPerFrame, 4u);
  EXPECT_EQ(run.trackNames[1], "root");
  EXPECT_EQ(run.tracks[1].floatPerFrame, 0u);
  // Frame 1 (t = 0.1 s at 10 per second) is decoded directly: no rotation.
  BoneTransform out;
  run.Evaluate(out, 0, static_cast<float>(1.0 / 10.0), false, 1);
  EXPECT_EQ(out.rotation[2], 0.0f);
  EXPECT_EQ(out.rotation[3], 1.0f);
  EXPECT_EQ(out.position[2], 4.0f);

  const std::string malformed = "Asset data was malformed | AX3FrameAnimation run | ";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float rate;
    const char* text;
  } rates[] = {{0.0f, "0"}, {-1.0f, "-1"}, {nan, "nan"}, {std::numeric_limits<float>::infinity(), "inf"}};
  om::Error error;
  for (const auto& r : rates) {
    ModelSpec model = testing::TwoBoneModel();
    model.animations[0].rate = r.rate;
    EXPECT_FALSE(LoadPack(testing::BuildContainer(model), &error)) << r.rate;
    EXPECT_EQ(WhatRecordWhy(error), malformed + "frame rate " + r.text + " is not a positive number");
  }
  ModelSpec injected = testing::TwoBoneModel();
  injected.animations[0].name = std::string("run\r\n#define evil 1");
  EXPECT_FALSE(LoadPack(testing::BuildContainer(injected), &error));
  EXPECT_EQ(WhatRecordWhy(error), "Asset data was malformed | AX3FrameAnimation run??#define evil 1 | "
                                  "the animation's name has a control byte at character 3");
  // The data: 16 bytes of head, the arm's track (36 bytes) and its 2 frames
  // of 16, the root's track (36 bytes, nothing per frame): 120 bytes. Five
  // frames of the arm (80 bytes) pass the 68 that follow its track head.
  ModelSpec shortFrames = testing::TwoBoneModel();
  shortFrames.animations[0].frameCount = 5;
  EXPECT_FALSE(LoadPack(testing::BuildContainer(shortFrames), &error));
  EXPECT_EQ(WhatRecordWhy(error), "Read overflowed past end of file | AX3FrameAnimation run | "
                                  "track 0: 5 frames of 16 bytes run past the end of the record (120 bytes)");

  // No animations: an empty pack, not a failure. Zero frames: kept.
  ModelSpec still = testing::TwoBoneModel();
  still.animations.clear();
  auto empty = LoadPack(testing::BuildContainer(still));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Count(), 0u);
  still.animations.push_back(testing::AnimationSpec{"idle", 0, 30.0f, {}});
  auto idle = LoadPack(testing::BuildContainer(still));
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->Sequence(0).FrameCount(), 0u);

  // Tracks that store nothing per frame cost nothing per frame to load,
  // whatever the frame count claims.
  still.animations[0] = testing::AnimationSpec{"long", 0xFFFFFFFFu, 30.0f,
                                                {testing::TrackSpec{"arm", {0, 0, 0}, {0, 0, 0, 1}, 0xFF, {}}}};
  auto constant = LoadPack(testing::BuildContainer(still));
  ASSERT_TRUE(constant);
  // Frame 1e9 * 30 is clamped to the last frame, the base pose.
  constant->Sequence(0).Evaluate(out, 0, 1e9f, false, 0);
  EXPECT_EQ(out.rotation[3], 1.0f);
}

// Tracks bind to bones by name; the first of two equal names drives the bone;
// a track naming no bone is unused and a bone without track keeps its bind pose.
TEST(BindSequencesAndPose, TracksDriveBonesByName) {
  ModelSpec model = testing::TwoBoneModel();
  testing::TrackSpec first{"root", {5, 5, 5}, {0, 0, 0, 1}, 0x7F, {}};
  testing::TrackSpec second{"root", {9, 9, 9}, {0, 0, 0, 1}, 0x7F, {}};
  testing::TrackSpec stray{"tail", {0, 0, 0}, {0, 0, 0, 1}, 0x7F, {}};
  model.animations = {testing::AnimationSpec{"shift", 1, 30.0f, {stray, first, second}}};
  const Bytes container = testing::BuildContainer(model);
  auto skeleton = LoadBones(container);
  auto pack = LoadPack(container);
  ASSERT_TRUE(skeleton && pack);
  Loaded<SequenceSet> bound = BindSequences(*skeleton, *pack);
  ASSERT_TRUE(bound.Ok());
  const std::unique_ptr<SequenceSet>& set = bound.Value();
  ASSERT_EQ(set->Count(), 1u);
  EXPECT_EQ(set->Binding(0).boneTracks[0], 1);
  EXPECT_EQ(set->Binding(0).boneTracks[1], -1);

  PoseRequest request{kPoseAnimation, 1.0f, 0.0f, 0, &set->Binding(0)};
  Matrix34 model2[2], local[2], skinning[2];
  ComputePose(&request, 0.0f, *skeleton, model2, local, skinning);
  EXPECT_EQ(local[0].m[0][3], 5.0f);  // first "root" track
  EXPECT_EQ(local[1].m[0][0], -1.0f); // arm keeps its bind rotation
  EXPECT_EQ(model2[1].m[2][3], 9.0f); // 5 + 4
  // Skinning: the root moved by (4, 3, 2) from its bind position; so did the arm.
  EXPECT_EQ(skinning[1].m[0][3], 4.0f);
  EXPECT_EQ(skinning[1].m[1][3], 3.0f);
  EXPECT_EQ(skinning[1].m[2][3], 2.0f);

  // The bind pose gives identity skinning; an unknown kind the identity transform.
  ComputePose(nullptr, 0.0f, *skeleton, model2, nullptr, skinning);
  EXPECT_EQ(skinning[1].m[0][0], 1.0f);
  EXPECT_EQ(skinning[1].m[0][3], 0.0f);
  PoseRequest odd{7, 1.0f, 0.0f, 0, nullptr};
  ComputePose(&odd, 0.0f, *skeleton, model2, local, nullptr);
  EXPECT_EQ(local[1].m[0][0], 1.0f);
  EXPECT_EQ(local[1].m[2][3], 0.0f);
}

// Components a track marks as taken from the bind pose keep the skeleton's
// bind values in every frame and between frames; the others animate.
TEST(BindSequencesAndPose, ComponentsMarkedFromBindKeepTheBindPose) {
  ModelSpec model = testing::TwoBoneModel();
  // root: position from the bind pose (1, 2, 3), rotation constant.
  testing::TrackSpec root{"root", {9, 9, 9}, {0, 0, 0, 1}, 0x7F | kTrackPositionFromBind, {}};
  // arm: position constant (7, 7, 7); rotation stored per frame but taken
  // from the bind pose (z half turn: m[0][0] = m[1][1] = -1).
  testing::TrackSpec arm{"arm", {7, 7, 7}, {0, 0, 0, 1}, 0x07 | kTrackRotationFromBind,
                         testing::FloatValues({0, 0, 0, 1, 1, 0, 0, 0})};
  model.animations = {testing::AnimationSpec{"keep", 2, 10.0f, {root, arm}}};
  const Bytes container = testing::BuildContainer(model);
  auto skeleton = LoadBones(container);
  auto pack = LoadPack(container);
  ASSERT_TRUE(skeleton && pack);
  std::unique_ptr<SequenceSet> set = ValueOrNone(BindSequences(*skeleton, *pack));
  ASSERT_TRUE(set);
  PoseRequest request{kPoseAnimation, 1.0f, 0.0f, 0, &set->Binding(0)};
  for (float time : {0.0f, 0.05f, 0.1f}) {
    SCOPED_TRACE(time);
    Matrix34 modelSpace[2], local[2];
    ComputePose(&request, time, *skeleton, modelSpace, local, nullptr);
    const Matrix34 expectedRoot = {{{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}};
    const Matrix34 expectedArm = {{{-1, 0, 0, 7}, {0, -1, 0, 7}, {0, 0, 1, 7}}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(local[0].m[r][c], expectedRoot.m[r][c]) << r << "," << c;
        EXPECT_EQ(local[1].m[r][c], expectedArm.m[r][c]) << r << "," << c;
      }
    }
  }
}

}  // namespace
}  // namespace ORVA
