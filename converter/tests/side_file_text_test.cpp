// Base names of the side files, their symbols, and the side files as a
// function of the base name and the animations.
#include <gtest/gtest.h>

#include "side_file_text.h"
#include "side_files.h"

namespace ORVA {
namespace {

// The DPM's file name without its last extension: names of letters, digits
// and underscores give what they always gave, other names keep their other
// characters, so hero-red.dpm and hero-blue.dpm no longer share hero.qh.
TEST(BaseName, FileNameWithoutItsLastExtension) {
  const struct {
    const char* dpm;
    const char* base;
  } cases[] = {
      {"player.dpm", "player"},
      {"Soldier_2.dpm", "Soldier_2"},
      {"2.dpm", "2"},
      {"noextension", "noextension"},
      {"hero-red.dpm", "hero-red"},
      {"hero.v2.dpm", "hero.v2"},
      {"Hero Red.dpm", "Hero Red"},
      {"caf\xc3\xa9.dpm", "caf\xc3\xa9"},
      {"x.", "x"},
      // Only an extension: the name whole (no side files named just ".qh").
      {".dpm", ".dpm"},
      {".hidden.dpm", ".hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(SideFileBaseName(c.dpm), c.base) << c.dpm;
}

TEST(SideFileText, FrameLinesUseDecimalNumbersAndCrLf) {
  EXPECT_EQ(AnimationFrameHeaderLine("b", "walk_fast", 12, 4000000000u), "#define b_walk_fast_12 4000000000\r\n");
  EXPECT_EQ(AnimationFrameQcWord("b", "w", 0), "$frame b_w_0");
  EXPECT_EQ(AnimationFrameQcWord("b", "w", 10), " b_w_10");
}

TEST(SideFileSymbols, BaseNamesBecomeValidIdentifiers) {
  const struct {
    const char* base;
    const char* symbol;
  } cases[] = {
      {"player", "player"},
      {"Soldier_2", "Soldier_2"},
      {".dpm", "_dpm"},
      {"2fast", "_2fast"},
      {"\xc3\xa9t\xc3\xa9", "__t__"},
      {"hero-red", "hero_red"},
      {"hero.v2", "hero_v2"},
      {"a b", "a_b"},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseSymbol(c.base), c.symbol) << c.base;
}

// Names that are already valid give the bytes they always gave; others are
// cleaned; collisions (with an earlier animation or with the reference frame's
// MESH) get _2, _3, ... and one warning each.
TEST(SideFileSymbols, AnimationNamesCleanedAndCollisionsNumbered) {
  const std::vector<AnimationFrames> animations = {
      {"walk-fast 2", 1, 30.0f}, {"a-b", 1, 30.0f}, {"a_b", 1, 30.0f}, {"a b", 1, 30.0f},
      {"MESH", 1, 30.0f},        {"a_b_2", 1, 30.0f}, {"9", 1, 30.0f},
  };
  const SideFileTexts files = MakeSideFiles("h2", animations);
  EXPECT_EQ(files.header,
            "/* omrf2dpm-generated header file for h2 */\r\n\r\n#ifndef h2_H\r\n#define h2_H\r\n\r\n"
            "#define h2_MESH_0 0\r\n#define h2_MESH_START 0\r\n#define h2_MESH_END 1\r\n#define h2_MESH_LENGTH 1\r\n\r\n"
            "#define h2_walk_fast_2_0 1\r\n#define h2_walk_fast_2_START 1\r\n#define h2_walk_fast_2_END 2\r\n"
            "#define h2_walk_fast_2_LENGTH 1\r\n\r\n"
            "#define h2_a_b_0 2\r\n#define h2_a_b_START 2\r\n#define h2_a_b_END 3\r\n#define h2_a_b_LENGTH 1\r\n\r\n"
            "#define h2_a_b_2_0 3\r\n#define h2_a_b_2_START 3\r\n#define h2_a_b_2_END 4\r\n#define h2_a_b_2_LENGTH 1\r\n\r\n"
            "#define h2_a_b_3_0 4\r\n#define h2_a_b_3_START 4\r\n#define h2_a_b_3_END 5\r\n#define h2_a_b_3_LENGTH 1\r\n\r\n"
            "#define h2_MESH_2_0 5\r\n#define h2_MESH_2_START 5\r\n#define h2_MESH_2_END 6\r\n"
            "#define h2_MESH_2_LENGTH 1\r\n\r\n"
            "#define h2_a_b_2_2_0 6\r\n#define h2_a_b_2_2_START 6\r\n#define h2_a_b_2_2_END 7\r\n"
            "#define h2_a_b_2_2_LENGTH 1\r\n\r\n"
            "#define h2_9_0 7\r\n#define h2_9_START 7\r\n#define h2_9_END 8\r\n#define h2_9_LENGTH 1\r\n\r\n"
            "#endif\r\n\r\n");
  EXPECT_EQ(files.qc,
            "/* omrf2dpm-generated qc file for h2 */\r\n\r\n$frame h2_MESH_0 \r\n$frame h2_walk_fast_2_0\r\n"
            "$frame h2_a_b_0\r\n$frame h2_a_b_2_0\r\n$frame h2_a_b_3_0\r\n$frame h2_MESH_2_0\r\n$frame h2_a_b_2_2_0\r\n"
            "$frame h2_9_0\r\n");
  const std::vector<std::string> warnings = {
      "animation \"a_b\" is written as h2_a_b_2, as h2_a_b is taken",
      "animation \"a b\" is written as h2_a_b_3, as h2_a_b is taken",
      "animation \"MESH\" is written as h2_MESH_2, as h2_MESH is taken",
      "animation \"a_b_2\" is written as h2_a_b_2_2, as h2_a_b_2 is taken",
  };
  EXPECT_EQ(files.warnings, warnings);
  EXPECT_EQ(files.framegroups,
            "// omrf2dpm-generated frame groups for h2\n"
            "// first frame, frame count, frames per second, loop // animation\n"
            "0 1 10 1 // h2_MESH\n1 1 30 1 // h2_walk_fast_2\n2 1 30 1 // h2_a_b\n3 1 30 1 // h2_a_b_2\n"
            "4 1 30 1 // h2_a_b_3\n5 1 30 1 // h2_MESH_2\n6 1 30 1 // h2_a_b_2_2\n7 1 30 1 // h2_9\n");
}

// Many animations of one name, with numbered names among them already taken:
// each gets the next free number, in order, so later names skip the numbers
// that earlier ones took.
TEST(SideFileSymbols, ManyCollisionsTakeTheNextFreeNumber) {
  std::vector<AnimationFrames> animations = {{"run_3", 1, 30.0f}};
  for (int i = 0; i < 500; ++i) animations.push_back({"run", 1, 30.0f});
  animations.push_back({"run_2", 1, 30.0f});
  const SideFileTexts files = MakeSideFiles("h", animations);
  ASSERT_EQ(files.warnings.size(), 500u);
  EXPECT_EQ(files.warnings[0], "animation \"run\" is written as h_run_2, as h_run is taken");
  EXPECT_EQ(files.warnings[1], "animation \"run\" is written as h_run_4, as h_run is taken");
  EXPECT_EQ(files.warnings[498], "animation \"run\" is written as h_run_501, as h_run is taken");
  EXPECT_EQ(files.warnings[499], "animation \"run_2\" is written as h_run_2_2, as h_run_2 is taken");
  EXPECT_NE(files.qc.find("$frame h_run_501_0\r\n$frame h_run_2_2_0\r\n"), std::string::npos);
}

// Frame rates in fixed notation with the fewest decimals that read back as the same float.
TEST(SideFileSymbols, FrameRatesInShortestForm) {
  const struct {
    float rate;
    const char* text;
  } cases[] = {{8.0f, "8"}, {29.97f, "29.97"}, {0.1f, "0.1"}, {1.0f / 3, "0.33333334"}, {24000.0f, "24000"},
               {1e-7f, "0.0000001"}, {16777216.0f, "16777216"}};
  for (const auto& c : cases) EXPECT_EQ(RateText(c.rate), c.text) << c.text;
}

// The base name ".dpm" (an output argument without a leading identifier):
// the comments keep it, the symbols are cleaned.
TEST(SideFileSymbols, WholeArgumentBaseNameKeepsItsCommentsAndCleansItsSymbols) {
  const SideFileTexts files = MakeSideFiles(".dpm", {});
  EXPECT_EQ(files.header,
            "/* omrf2dpm-generated header file for .dpm */\r\n\r\n#ifndef _dpm_H\r\n#define _dpm_H\r\n\r\n"
            "#define _dpm_MESH_0 0\r\n#define _dpm_MESH_START 0\r\n#define _dpm_MESH_END 1\r\n"
            "#define _dpm_MESH_LENGTH 1\r\n\r\n#endif\r\n\r\n");
  EXPECT_EQ(files.qc, "/* omrf2dpm-generated qc file for .dpm */\r\n\r\n$frame _dpm_MESH_0 \r\n");
  EXPECT_TRUE(files.warnings.empty());
}

// A file name may hold line feeds and other control bytes: the comments show
// them as '?', so each comment stays one line (the frame-group reader takes
// every line that is not a "//" comment for a frame group).
TEST(SideFileSymbols, ControlBytesOfTheBaseNameStayOutOfTheComments) {
  const SideFileTexts files = MakeSideFiles("a\nb\r\x7f", {});
  const std::string opening = "/* omrf2dpm-generated header file for a?b?? */\r\n\r\n#ifndef a_b___H\r\n";
  EXPECT_EQ(files.header.substr(0, opening.size()), opening);
  EXPECT_EQ(files.qc, "/* omrf2dpm-generated qc file for a?b?? */\r\n\r\n$frame a_b___MESH_0 \r\n");
  EXPECT_EQ(files.framegroups,
            "// omrf2dpm-generated frame groups for a?b??\n"
            "// first frame, frame count, frames per second, loop // animation\n"
            "0 1 10 1 // a_b___MESH\n");
}

}  // namespace
}  // namespace ORVA
