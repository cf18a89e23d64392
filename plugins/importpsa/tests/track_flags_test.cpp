// Which components of a track stay constant, by compression level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "track_flags.h"

namespace {

// Takes the position first and then rotation x, y, z, w, and builds the PsaKey with rotation
// first, in the order of PsaKey's members.
PsaKey At(float px, float py, float pz, float rx, float ry, float rz, float rw) {
  return PsaKey{{rx, ry, rz, rw}, {px, py, pz}};
}

struct FlagCase {
  const char* what;
  std::vector<PsaKey> frames;  // one bone
  int32_t expected[3];         // levels none, low, high
};

TEST(TrackFlags, ByCompressionLevel) {
  const PsaKey still = At(1, 2, 3, 0.1f, 0.2f, 0.3f, 0.927f);
  // Each row is traced through ComputeTrackFlags. A 2e-05 drift is below kPositionTolerance, so it
  // clears a bit (0x3F to 0x3E) only at level none, where the comparison is exact. 0.30001 and
  // 0.30002 encode to the same Int16, so only high keeps 0xFF. w is never compared, and a NaN
  // differs at every level. When everything moves, only the level's extra bits 0x40 and 0xC0 are
  // left.
  const std::vector<FlagCase> cases = {
      {"single frame", {still}, {0x3F, 0x7F, 0xFF}},
      {"unchanged frames", {still, still, still}, {0x3F, 0x7F, 0xFF}},
      {"position x drifts by 2e-05", {still, At(1.00002f, 2, 3, 0.1f, 0.2f, 0.3f, 0.927f)}, {0x3E, 0x7F, 0xFF}},
      {"position z moves by 1e-04 in the last frame",
       {still, still, At(1, 2, 3.0001f, 0.1f, 0.2f, 0.3f, 0.927f)},
       {0x3B, 0x7B, 0xFB}},
      {"rotation x 0.30001 then 0.30002", {At(0, 0, 0, 0.30001f, 0, 0, 1), At(0, 0, 0, 0.30002f, 0, 0, 1)},
       {0x37, 0x77, 0xFF}},
      {"rotation y crosses an Int16 step", {At(0, 0, 0, 0, 0.5f, 0, 1), At(0, 0, 0, 0, 0.50004f, 0, 1)},
       {0x2F, 0x6F, 0xEF}},
      {"only w changes", {At(0, 0, 0, 0, 0, 0, 1), At(0, 0, 0, 0, 0, 0, 0.5f)}, {0x3F, 0x7F, 0xFF}},
      {"NaN position always differs", {still, At(NAN, 2, 3, 0.1f, 0.2f, 0.3f, 0.927f)}, {0x3E, 0x7E, 0xFE}},
      {"everything moves",
       {At(0, 0, 0, 0, 0, 0, 1), At(1, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f)},
       {0x00, 0x40, 0xC0}},
  };
  const PsaCompression levels[3] = {kCompressionNone, kCompressionLow, kCompressionHigh};
  for (const FlagCase& c : cases) {
    for (int level = 0; level < 3; ++level) {
      SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
      // With one bone and bone 0, frame f sits at index f of the key array.
      EXPECT_EQ(ComputeTrackFlags(c.frames.data(), static_cast<uint32_t>(c.frames.size()), 1, 0, levels[level]),
                c.expected[level]);
    }
  }
}

TEST(TrackFlags, ComparesEachBoneWithItsOwnFirstFrame) {
  // Two bones, three frames: bone 0 never changes, bone 1 moves in y in frame 2.
  const std::vector<PsaKey> keys = {
      At(0, 0, 0, 0, 0, 0, 1), At(5, 5, 5, 0, 0, 0, 1),  // frame 0
      At(0, 0, 0, 0, 0, 0, 1), At(5, 5, 5, 0, 0, 0, 1),  // frame 1
      At(0, 0, 0, 0, 0, 0, 1), At(5, 6, 5, 0, 0, 0, 1),  // frame 2
  };
  // Keys are frame-major, so bone 1 is at the odd indices. Bone 0 stays 0x3F because it is only
  // compared with its own frame-0 key, while bone 1's y goes from 5 to 6 and clears 0x02, giving
  // 0x3D.
  EXPECT_EQ(ComputeTrackFlags(keys.data(), 3, 2, 0, kCompressionNone), 0x3F);
  EXPECT_EQ(ComputeTrackFlags(keys.data(), 3, 2, 1, kCompressionNone), 0x3D);
}

}  // namespace
