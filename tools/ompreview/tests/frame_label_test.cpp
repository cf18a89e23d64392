// Frame labels shortened to their tile: the index and the frame number within
// the animation stay, the animation's name gives way.
#include <gtest/gtest.h>

#include "label_font.h"

namespace om::preview {
namespace {

TEST(FrameLabel, KeepsIndexAndFrameNumber) {
  const struct {
    uint32_t index;
    const char* name;
    const char* fits;  // the label that must fit; the width is its own
    const char* expected;
  } cases[] = {
      {3, "idle_12", "3 idle_12", "3 idle_12"},                     // fits whole
      {137, "walk_forward_12", "137 walk_fo~_12", "137 walk_fo~_12"},
      {137, "walk_forward_12", "137 walk_fo~_1", "137 walk_f~_12"},  // one pixel short of the one before
      {137, "walk_forward_12", "137 w~_12", "137 w~_12"},
      {137, "walk_forward_12", "137 _12", "137 _12"},
      {137, "walk_forward_12", "137", "137"},
      {5, "a_b_c_7", "5 a_b~_7", "5 a_b~_7"},  // the last _<k> is the frame number
      {5, "portrait", "5 port~", "5 port~"},   // a name without a frame number loses its end
      {5, "a\x01z_0", "5 a?z_0", "5 a?z_0"},   // unprintable bytes as '?'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameLabel(c.index, c.name, LabelWidth(c.fits)), c.expected) << c.name << " in " << c.fits;
  }
  // Narrower than the index: the index alone (the drawing clips it).
  EXPECT_EQ(FrameLabel(137, "walk_0", 1), "137");
}

}  // namespace
}  // namespace om::preview
