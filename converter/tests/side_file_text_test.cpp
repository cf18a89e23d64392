// Base names of the side files and their symbols.
#include <gtest/gtest.h>

#include "side_file_text.h"

namespace ORVA {
namespace {

TEST(BaseName, LeadingRunOfSymbolCharactersOrTheWholeArgument) {
  const struct {
    const char* output;
    const char* base;
  } cases[] = {
      {"player.dpm", "player"},
      {"Soldier_2.dpm", "Soldier_2"},
      {"models/player.dpm", "models"},
      {".dpm", ".dpm"},
      {"/abs.dpm", "/abs.dpm"},
      {"caf\xc3\xa9.dpm", "caf"},
      {"\xc3\xa9t\xc3\xa9.dpm", "\xc3\xa9t\xc3\xa9.dpm"},
      {"noextension", "noextension"},
      {"a-b.dpm", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeriveBaseName(c.output), c.base) << c.output;
}

TEST(SideFileText, FrameLinesUseDecimalNumbersAndCrLf) {
  EXPECT_EQ(AnimationFrameHeaderLine("b", "walk fast", 12, 4000000000u), "#define b_walk fast_12 4000000000\r\n");
  EXPECT_EQ(AnimationFrameQcWord("b", "w", 0), "$frame b_w_0");
  EXPECT_EQ(AnimationFrameQcWord("b", "w", 10), " b_w_10");
}

}  // namespace
}  // namespace ORVA
