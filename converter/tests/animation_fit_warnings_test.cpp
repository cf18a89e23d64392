// Warnings about animations whose tracks do not fit the skeleton: the whole
// text of each warning for tracks naming no bone, bones without a track,
// both, and the names cut after the first few.
#include "animation_fit_warnings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model_spec.h"
#include "skeleton.h"

namespace ORVA {
namespace {

using testing::AnimationSpec;
using testing::ModelSpec;
using testing::TrackSpec;

// Builds a track with the identity rotation at the origin, flags 0x7F and no frame bytes, so the
// cases differ only in the bone names their tracks carry.
TrackSpec Still(const std::string& bone) { return TrackSpec{bone, {0, 0, 0}, {0, 0, 0, 1}, 0x7F, {}}; }

// One frame at 30 per second with no skeleton reference. Tracks keep the order of the names given,
// duplicates included.
AnimationSpec Animation(const std::string& name, const std::vector<std::string>& bones) {
  AnimationSpec animation{name, 1, 30.0f, {}};
  for (const std::string& bone : bones) animation.tracks.push_back(Still(bone));
  return animation;
}

// The warnings for animations over a skeleton of the bones b0 .. b<count-1>.
std::vector<std::string> Warnings(uint32_t boneCount, const std::vector<AnimationSpec>& animations) {
  // Starting from the two-bone model keeps its points, blends and mesh; only the bones and
  // animations are replaced.
  ModelSpec model = testing::TwoBoneModel();
  model.bones.clear();
  // parentField b makes bone b a child of bone b - 1, so the bones form a chain from b0, whose 0
  // marks the root.
  for (uint32_t b = 0; b < boneCount; ++b) model.bones.push_back({"b" + std::to_string(b), b, {0, 0, 0}, {0, 0, 0, 1}});
  model.animations = animations;
  const testing::Bytes container = testing::BuildContainer(model);
  // The skeleton and the animation pack are read from the same container bytes.
  std::unique_ptr<Skeleton> skeleton = ValueOrNone(LoadSkeleton(container.data(), static_cast<uint32_t>(container.size())));
  std::unique_ptr<AnimationPack> pack =
      ValueOrNone(LoadAnimationPack(container.data(), static_cast<uint32_t>(container.size())));
  // The expectation records a failed load even when the empty result returned next would equal an
  // empty expected list.
  EXPECT_TRUE(skeleton && pack);
  if (!skeleton || !pack) return {};
  std::unique_ptr<SequenceSet> set = ValueOrNone(BindSequences(*skeleton, *pack));
  EXPECT_TRUE(set);
  return set ? AnimationFitWarnings(*set) : std::vector<std::string>{};
}

TEST(AnimationFitWarnings, OnePerAnimationThatDoesNotFit) {
  struct Case {
    const char* what;
    uint32_t bones;
    std::vector<AnimationSpec> animations;
    std::vector<std::string> warnings;
  };
  // Seven spaces start each detail line that follows a warning's first line.
  const std::string indent = "       ";
  // The cases expect that duplicate tracks of a known bone give no warning and that an animation
  // that fits adds nothing while another in the list still warns. Names are listed in track or
  // bone order, at most five, then "and N more".
  const std::vector<Case> cases = {
      {"every bone has its track", 2, {Animation("idle", {"b1", "b0"})}, {}},
      {"a second track of a bone's name", 2, {Animation("idle", {"b0", "b1", "b0"})}, {}},
      {"tracks that name no bone", 2, {Animation("wave", {"b0", "tail", "b1", "wing"})},
       {"animation \"wave\" does not fit the skeleton\n" + indent +
        "2 of its 4 tracks name no bone and have no effect: \"tail\", \"wing\""}},
      {"bones without a track", 3, {Animation("nod", {"b1"})},
       {"animation \"nod\" does not fit the skeleton\n" + indent +
        "2 of the skeleton's 3 bones have no track and keep their bind pose: \"b0\", \"b2\""}},
      {"both, with the names cut after five", 9,
       {Animation("idle", {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"}),
        Animation("crouch", {"x1", "x2", "b0", "x3", "x4", "x5", "x6", "x7"})},
       {"animation \"crouch\" does not fit the skeleton\n" + indent +
        "7 of its 8 tracks name no bone and have no effect: \"x1\", \"x2\", \"x3\", \"x4\", \"x5\" and 2 more\n" +
        indent +
        "8 of the skeleton's 9 bones have no track and keep their bind pose: \"b1\", \"b2\", \"b3\", \"b4\", \"b5\" "
        "and 3 more"}},
      {"an animation without tracks", 1, {Animation("empty", {}), Animation("still", {"b0"})},
       {"animation \"empty\" does not fit the skeleton\n" + indent +
        "1 of the skeleton's 1 bones have no track and keep their bind pose: \"b0\""}},
      {"control bytes in a name are shown as ?", 1, {Animation("tab", {"b0", "b\t0"})},
       {"animation \"tab\" does not fit the skeleton\n" + indent +
        "1 of its 2 tracks name no bone and have no effect: \"b?0\""}},
  };
  for (const Case& c : cases) {
    // Labels any failure in this iteration with the case's description.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Warnings(c.bones, c.animations), c.warnings);
  }
}

}  // namespace
}  // namespace ORVA
