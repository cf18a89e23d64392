// The default frame spread and --frames lists against hand-worked indices.
#include <gtest/gtest.h>

#include "frame_selection.h"

namespace om::preview {
namespace {

om::dpm::Model Named(const std::vector<std::string>& names) {
  om::dpm::Model model;
  for (const std::string& name : names) {
    om::dpm::Frame frame;
    frame.entry.name = name;
    model.frames.push_back(frame);
  }
  return model;
}

TEST(FrameSelection, DefaultSpreadsOverTheRest) {
  EXPECT_EQ(DefaultFrames(3), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(DefaultFrames(16).size(), 16u);
  // 17 frames: 0, then 15 frames over 1 .. 16 at steps of 15 / 14, rounded
  // to the nearest: 1 + round(i * 15 / 14) leaves out frame 8 only.
  EXPECT_EQ(DefaultFrames(17), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16}));
  // 1001 frames: 1 + round(i * 999 / 14), halves rounded up.
  const std::vector<uint32_t> many = DefaultFrames(1001);
  ASSERT_EQ(many.size(), 16u);
  EXPECT_EQ(many[1], 1u);
  EXPECT_EQ(many[2], 72u);  // 1 + round(71.36)
  EXPECT_EQ(many[8], 501u);  // 1 + round(499.5)
  EXPECT_EQ(many[15], 1000u);
}

TEST(FrameSelection, ListsOfIndicesRangesAndNames) {
  const om::dpm::Model model = Named({"ref1_0", "run_0", "run_1", "run_2", "runner_0", "nod_0", "nod_1"});
  struct Case {
    const char* list;
    std::vector<uint32_t> frames;
  } cases[] = {
      {"0", {0}},
      {"0,2-3,6", {0, 2, 3, 6}},
      {"run", {1, 2, 3}},  // not runner_0
      {"run_2,nod", {3, 5, 6}},
      {"ref1_0,ref1_0", {0, 0}},
      {" 1, 2", {1, 2}},  // blanks around items
      {"\t0 ,  nod ", {0, 5, 6}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> frames;
    std::string error;
    ASSERT_TRUE(ParseFrameList(c.list, model, &frames, &error)) << c.list << ": " << error;
    EXPECT_EQ(frames, c.frames) << c.list;
  }
  const struct {
    const char* list;
    const char* error;
  } bad[] = {
      {"3-1", "--frames: the range 3-1 runs backwards"},
      {"0,,1", "--frames: an empty item in 0,,1"},
      {"7", "--frames: frame 7 does not exist (the model has 7 frames)"},
      {"walk", "--frames: no frame is named walk or walk_<n>"},
      {"0-99999999", "--frames: frame 99999999 does not exist (the model has 7 frames)"},
      {"1, ,2", "--frames: an empty item in 1, ,2"},
      {"1 2", "--frames: no frame is named 1 2 or 1 2_<n>"},
  };
  for (const auto& c : bad) {
    std::vector<uint32_t> frames;
    std::string error;
    EXPECT_FALSE(ParseFrameList(c.list, model, &frames, &error)) << c.list;
    EXPECT_EQ(error, c.error);
  }
}

// Animation names as stored and as the side files' symbols give them: bytes
// other than letters, digits and '_' become '_', a taken name gets _2, and
// the reference pose is MESH.
TEST(FrameSelection, NamesOfTheSideFiles) {
  const om::dpm::Model model = Named({"ref1_0", "walk-fast_0", "walk-fast_1", "walk_fast_0", "MESH_0", "MESH_1",
                                      "hero run_0", "walk-fast_0"});
  struct Case {
    const char* list;
    std::vector<uint32_t> frames;
  } cases[] = {
      {"walk-fast", {1, 2, 7}},       // as stored: both runs of that name
      {"walk_fast", {3}},             // stored names come first
      {"walk_fast_2", {3}},           // the symbol of the second run that cleans to walk_fast
      {"walk_fast_2_0", {3}},
      {"walk_fast_3", {7}},           // the third
      {"walk_fast_1", {2}},           // frame 1 of the first
      {"MESH", {4, 5}},               // stored names first
      {"MESH_2", {4, 5}},             // the animation named MESH in the symbols
      {"hero_run", {6}},
      {"hero_run_0, MESH_0", {6, 4}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> frames;
    std::string error;
    ASSERT_TRUE(ParseFrameList(c.list, model, &frames, &error)) << c.list << ": " << error;
    EXPECT_EQ(frames, c.frames) << c.list;
  }
  std::vector<uint32_t> frames;
  std::string error;
  EXPECT_TRUE(ParseFrameList("MESH_0", Named({"ref1_0", "run_0"}), &frames, &error)) << error;
  EXPECT_EQ(frames, std::vector<uint32_t>{0});
  EXPECT_FALSE(ParseFrameList("walk_fast_4", model, &frames, &error));
  EXPECT_EQ(error, "--frames: no frame is named walk_fast_4 or walk_fast_4_<n>");

  // 50,000 one-frame animations of one name: the last is a_50000, found
  // without trying every taken suffix for every run.
  std::vector<std::string> repeated(50001, "a_0");
  repeated[0] = "ref1_0";
  ASSERT_TRUE(ParseFrameList("a_50000", Named(repeated), &frames, &error)) << error;
  EXPECT_EQ(frames, std::vector<uint32_t>{50000});
}

}  // namespace
}  // namespace om::preview
