// The layout plan against offsets worked out by hand, and its saturation for
// counts no file can hold.
#include <gtest/gtest.h>

#include "dpm_format.h"
#include "dpm_layout_plan.h"

namespace om::dpm {
namespace {

// Two bones, one mesh of 3 vertices with 5 influences and 1 triangle, three
// frames: header 80, bones 2 * 40, vertices 3 * 4 + 5 * 32 = 172, texture
// coordinates 24, indices 12, group ids 4, poses 3 * 96, frame table
// 3 * 68, mesh table 56.
TEST(DpmLayoutPlan, OffsetsWorkedOutByHand) {
  LayoutCounts counts;
  counts.bones = 2;
  counts.meshes.push_back(MeshCounts{3, 5, 1});
  counts.frames = 3;
  const LayoutPlan plan(counts);
  EXPECT_EQ(plan.BonesOffset(), 80u);
  EXPECT_EQ(plan.Mesh(0).vertices, 160u);
  EXPECT_EQ(plan.Mesh(0).textureCoordinates, 332u);
  EXPECT_EQ(plan.Mesh(0).indices, 356u);
  EXPECT_EQ(plan.Mesh(0).groupIds, 368u);
  EXPECT_EQ(plan.PosesOffset(0), 372u);
  EXPECT_EQ(plan.PosesOffset(2), 564u);
  EXPECT_EQ(plan.FramesOffset(), 660u);
  EXPECT_EQ(plan.MeshesOffset(), 864u);
  EXPECT_EQ(plan.FileSize(), 920u);
  EXPECT_TRUE(plan.FitsFormat());
}

// A mesh without triangles: its index and group id blocks start where its
// texture coordinates end, and so does the next mesh.
TEST(DpmLayoutPlan, EmptyBlocksTakeNoRoom) {
  LayoutCounts counts;
  counts.meshes = {MeshCounts{2, 2, 0}, MeshCounts{0, 0, 0}};
  counts.frames = 1;
  const LayoutPlan plan(counts);
  EXPECT_EQ(plan.Mesh(0).vertices, 80u);
  EXPECT_EQ(plan.Mesh(0).textureCoordinates, 80u + 8 + 64);
  EXPECT_EQ(plan.Mesh(0).indices, 152u + 16);
  EXPECT_EQ(plan.Mesh(0).groupIds, 168u);
  EXPECT_EQ(plan.Mesh(1).vertices, 168u);
  EXPECT_EQ(plan.Mesh(1).groupIds, 168u);
  EXPECT_EQ(plan.FramesOffset(), 168u);  // no bones: empty pose blocks
  EXPECT_EQ(plan.FileSize(), 168u + 68 + 2 * 56);
}

TEST(DpmLayoutPlan, SizesBeyondTheFormatSaturateAndDoNotFit) {
  struct Case {
    uint64_t bones, frames, vertices, influences;
    bool fits;
  } cases[] = {
      {0, 63161281, 0, 0, true},              // 80 + 68 * frames + 56 = 4294967244
      {0, 63161282, 0, 0, false},             // 4294967312 > 2^32 - 1
      {1u << 20, 1u << 20, 0, 0, false},      // 2^40 * 48 bytes of poses
      {~0ull, ~0ull, ~0ull, ~0ull, false},    // every product saturates
  };
  for (const Case& c : cases) {
    LayoutCounts counts;
    counts.bones = c.bones;
    counts.frames = c.frames;
    counts.meshes.push_back(MeshCounts{c.vertices, c.influences, 0});
    const LayoutPlan plan(counts);
    EXPECT_EQ(plan.FitsFormat(), c.fits) << c.frames;
    EXPECT_LE(plan.FileSize(), kSaturatedSize);
    EXPECT_LE(plan.PosesOffset(c.frames), kSaturatedSize);
  }
}

}  // namespace
}  // namespace om::dpm
