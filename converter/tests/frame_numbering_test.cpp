// The one rule that numbers DPM frames: frame 0 is the reference frame, and
// animation a starts at 1 + the frames of the animations before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame_numbering.h"

namespace ORVA {
namespace {

TEST(FrameNumbering, ReferenceFrameThenEachAnimationInTurn) {
  // An animation without frames starts where the next one does.
  const FrameNumbering numbering(std::vector<uint32_t>{3, 0, 2, 0});
  EXPECT_EQ(FrameNumbering::kReferenceFrame, 0u);
  EXPECT_EQ(numbering.Total(), 6u);
  ASSERT_EQ(numbering.AnimationCount(), 4u);
  EXPECT_EQ(numbering.Start(0), 1u);
  EXPECT_EQ(numbering.Start(1), 4u);
  EXPECT_EQ(numbering.Start(2), 4u);
  EXPECT_EQ(numbering.Start(3), 6u);
  const uint32_t animations[] = {0, 0, 0, 2, 2};
  const uint32_t frames[] = {0, 1, 2, 0, 1};
  for (uint64_t index = 1; index < numbering.Total(); ++index) {
    const FrameNumbering::Place place = numbering.Locate(index);
    EXPECT_EQ(place.animation, animations[index - 1]) << index;
    EXPECT_EQ(place.frame, frames[index - 1]) << index;
  }
}

TEST(FrameNumbering, NoAnimationsLeaveTheReferenceFrame) {
  const FrameNumbering numbering(std::vector<uint32_t>{});
  EXPECT_EQ(numbering.Total(), 1u);
  EXPECT_EQ(numbering.AnimationCount(), 0u);
}

TEST(FrameNumbering, CountsPastThirtyTwoBits) {
  const FrameNumbering numbering(std::vector<uint32_t>{UINT32_MAX, UINT32_MAX});
  EXPECT_EQ(numbering.Total(), 1u + 2ull * UINT32_MAX);
  EXPECT_EQ(numbering.Start(1), 1ull + UINT32_MAX);
  const FrameNumbering::Place last = numbering.Locate(numbering.Total() - 1);
  EXPECT_EQ(last.animation, 1u);
  EXPECT_EQ(last.frame, UINT32_MAX - 1);
}

}  // namespace
}  // namespace ORVA
