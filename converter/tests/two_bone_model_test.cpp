// The hand-worked two-bone model through the whole conversion: every field
// of the DPM file and both side files checked against values worked out
// from the layout (see TwoBoneModel in testing/model_spec.h).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "conversion.h"
#include "dpm_format.h"
#include "files.h"
#include "memory_stream.h"
#include "model_spec.h"
#include "side_files.h"

namespace ORVA {
namespace {

struct Converted {
  ConversionResult result;
  Bytes dpm;
  std::string qc;
  std::string header;
};

// Converts, then makes the side files as the driver does.
Converted Convert(const Bytes& container, const std::string& base) {
  MemoryStream dpm;
  Converted out{ConvertImage(container.data(), static_cast<uint32_t>(container.size()), &dpm, om::dpm::kMaxFileSize), {}, {}, {}};
  if (out.result.status == ConversionStatus::kConverted) {
    const SideFileTexts side = MakeSideFiles(base, out.result.model.animations);
    out.qc = side.qc;
    out.header = side.header;
  }
  out.dpm = dpm.Bytes();
  return out;
}

std::string NameField(const Bytes& bytes, size_t offset) {
  std::string name;
  for (size_t i = offset; i < offset + 32 && bytes[i]; ++i) name += static_cast<char>(bytes[i]);
  return name;
}

void ExpectFloats(const Bytes& bytes, size_t offset, const std::vector<float>& expected) {
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_FLOAT_EQ(GetF32BE(bytes, offset + 4 * i), expected[i]) << "float " << i << " at offset " << offset;
}

// One influence: origin, weight, normal, bone.
void ExpectInfluence(const Bytes& bytes, size_t offset, std::vector<float> origin, float weight,
                     std::vector<float> normal, uint32_t bone) {
  ExpectFloats(bytes, offset, origin);
  EXPECT_FLOAT_EQ(GetF32BE(bytes, offset + 12), weight);
  ExpectFloats(bytes, offset + 16, normal);
  EXPECT_EQ(GetU32BE(bytes, offset + 28), bone);
}

// Bone 0 "root" = [I | (1, 2, 3)], bone 1 "arm" = [diag(-1, -1, 1) | (0, 0, 4)]
// with the arm's rotation of the second animation frame: [I | (0, 0, 4)].
void ExpectPoses(const Bytes& bytes, size_t offset, bool armTurned) {
  ExpectFloats(bytes, offset, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
  const float s = armTurned ? -1.0f : 1.0f;
  ExpectFloats(bytes, offset + 48, {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 4});
}

void ExpectFrame(const Bytes& bytes, size_t offset, const std::string& name, std::vector<float> mins,
                 std::vector<float> maxs, float yaw, float all, uint32_t poses) {
  EXPECT_EQ(NameField(bytes, offset), name);
  ExpectFloats(bytes, offset + 32, mins);
  ExpectFloats(bytes, offset + 44, maxs);
  EXPECT_FLOAT_EQ(GetF32BE(bytes, offset + 56), yaw);
  EXPECT_FLOAT_EQ(GetF32BE(bytes, offset + 60), all);
  EXPECT_EQ(GetU32BE(bytes, offset + 64), poses);
}

TEST(TwoBoneModel, DpmFileFieldByField) {
  const Converted out = Convert(testing::BuildContainer(testing::TwoBoneModel()), "player");
  ASSERT_EQ(out.result.status, ConversionStatus::kConverted) << out.result.error.what;
  const Bytes& d = out.dpm;
  ASSERT_EQ(d.size(), 920u);

  // Header.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data()), 16), std::string("DARKPLACESMODEL\0", 16));
  EXPECT_EQ(GetU32BE(d, 16), 2u);
  EXPECT_EQ(GetU32BE(d, 20), 920u);
  ExpectFloats(d, 24, {0.5f, 2.0f, 3.0f});  // mins over all frames
  ExpectFloats(d, 36, {2.0f, 2.0f, 9.0f});  // maxs
  EXPECT_FLOAT_EQ(GetF32BE(d, 48), std::sqrt(8.0f));
  EXPECT_FLOAT_EQ(GetF32BE(d, 52), std::sqrt(86.0f));
  EXPECT_EQ(GetU32BE(d, 56), 2u);    // bones
  EXPECT_EQ(GetU32BE(d, 60), 1u);    // meshes
  EXPECT_EQ(GetU32BE(d, 64), 3u);    // frames: reference + 2
  EXPECT_EQ(GetU32BE(d, 68), 80u);   // bones offset
  EXPECT_EQ(GetU32BE(d, 72), 864u);  // mesh table
  EXPECT_EQ(GetU32BE(d, 76), 660u);  // frame table

  // Bones.
  EXPECT_EQ(NameField(d, 80), "root");
  EXPECT_EQ(GetU32BE(d, 112), 0xFFFFFFFFu);
  EXPECT_EQ(GetU32BE(d, 116), 0u);
  EXPECT_EQ(NameField(d, 120), "arm");
  EXPECT_EQ(GetU32BE(d, 152), 0u);
  EXPECT_EQ(GetU32BE(d, 156), 0u);

  // Vertex block at 160. Inverse binds: root [I | (-1, -2, -3)], arm
  // [diag(-1, -1, 1) | (1, 2, -7)]; the blend {root 0.25, arm 0.75} is
  // sorted to arm first. Binding 0 is "arm" (bone 1), binding 1 "root".
  EXPECT_EQ(GetU32BE(d, 160), 1u);
  ExpectInfluence(d, 164, {0, 0, 0}, 1.0f, {0, 0, 1}, 0);
  EXPECT_EQ(GetU32BE(d, 196), 2u);
  ExpectInfluence(d, 200, {0, 0, 1.5f}, 0.75f, {-0.75f, 0, 0}, 1);
  ExpectInfluence(d, 232, {0, 0, 1.5f}, 0.25f, {0.25f, 0, 0}, 0);
  EXPECT_EQ(GetU32BE(d, 264), 2u);
  ExpectInfluence(d, 268, {-0.75f, 0, -1.5f}, 0.75f, {0, -0.75f, 0}, 1);
  ExpectInfluence(d, 300, {0.25f, 0, 0.5f}, 0.25f, {0, 0.25f, 0}, 0);
  // Texture coordinates at 332, indices (b, a, c) at 356, group id at 368.
  ExpectFloats(d, 332, {0, 0, 1, 0, 0.5f, 1});
  EXPECT_EQ(GetU32BE(d, 356), 1u);
  EXPECT_EQ(GetU32BE(d, 360), 0u);
  EXPECT_EQ(GetU32BE(d, 364), 2u);
  EXPECT_EQ(GetU32BE(d, 368), 0u);

  // Pose blocks: reference frame, run_0 (as bound), run_1 (arm unturned).
  ExpectPoses(d, 372, true);
  ExpectPoses(d, 468, true);
  ExpectPoses(d, 564, false);

  // Frame table. In run_1 the blend {arm 0.75, root 0.25} becomes
  // [diag(-0.5, -0.5, 1) | (1.5, 3, 0)]: point (2, 2, 5) moves to (0.5, 2, 5).
  ExpectFrame(d, 660, "ref1_0", {1, 2, 3}, {2, 2, 9}, std::sqrt(8.0f), std::sqrt(86.0f), 372);
  ExpectFrame(d, 728, "run_0", {1, 2, 3}, {2, 2, 9}, std::sqrt(8.0f), std::sqrt(86.0f), 468);
  ExpectFrame(d, 796, "run_1", {0.5f, 2, 3}, {1, 2, 9}, std::sqrt(5.0f), std::sqrt(86.0f), 564);

  // Mesh table.
  EXPECT_EQ(NameField(d, 864), "skin");
  EXPECT_EQ(GetU32BE(d, 896), 3u);
  EXPECT_EQ(GetU32BE(d, 900), 1u);
  EXPECT_EQ(GetU32BE(d, 904), 160u);
  EXPECT_EQ(GetU32BE(d, 908), 332u);
  EXPECT_EQ(GetU32BE(d, 912), 356u);
  EXPECT_EQ(GetU32BE(d, 916), 368u);
}

// The example of the side files: base name player, one animation run of 2 frames.
TEST(TwoBoneModel, SideFilesByteForByte) {
  const Converted out = Convert(testing::BuildContainer(testing::TwoBoneModel()), "player");
  ASSERT_EQ(out.result.status, ConversionStatus::kConverted) << out.result.error.what;
  EXPECT_EQ(out.header,
            "/* omrf2dpm-generated header file for player */\r\n"
            "\r\n"
            "#ifndef player_H\r\n"
            "#define player_H\r\n"
            "\r\n"
            "#define player_MESH_0 0\r\n"
            "#define player_MESH_START 0\r\n"
            "#define player_MESH_END 1\r\n"
            "#define player_MESH_LENGTH 1\r\n"
            "\r\n"
            "#define player_run_0 1\r\n"
            "#define player_run_1 2\r\n"
            "#define player_run_START 1\r\n"
            "#define player_run_END 3\r\n"
            "#define player_run_LENGTH 2\r\n"
            "\r\n"
            "#endif\r\n"
            "\r\n");
  EXPECT_EQ(out.qc,
            "/* omrf2dpm-generated qc file for player */\r\n"
            "\r\n"
            "$frame player_MESH_0 \r\n"
            "$frame player_run_0 player_run_1\r\n");
}

// An animation without frames takes no frame number; the next one starts at
// the same number, and the empty one still gets its three lines.
TEST(TwoBoneModel, EmptyAnimationKeepsItsLinesAndNumbers) {
  testing::ModelSpec model = testing::TwoBoneModel();
  testing::AnimationSpec empty{"idle", 0, 30.0f, {}};
  model.animations.insert(model.animations.begin(), empty);
  const Converted out = Convert(testing::BuildContainer(model), "p");
  ASSERT_EQ(out.result.status, ConversionStatus::kConverted) << out.result.error.what;
  EXPECT_NE(out.header.find("#define p_idle_START 1\r\n#define p_idle_END 1\r\n#define p_idle_LENGTH 0\r\n\r\n"
                            "#define p_run_0 1\r\n"),
            std::string::npos);
  EXPECT_EQ(out.qc, "/* omrf2dpm-generated qc file for p */\r\n\r\n$frame p_MESH_0 \r\n\r\n$frame p_run_0 p_run_1\r\n");
  EXPECT_EQ(GetU32BE(out.dpm, 64), 3u);
}

// Without animations there is one frame, with the undeformed bounds.
TEST(TwoBoneModel, NoAnimationGivesOnlyTheReferenceFrame) {
  testing::ModelSpec model = testing::TwoBoneModel();
  model.animations.clear();
  const Converted out = Convert(testing::BuildContainer(model), "p");
  ASSERT_EQ(out.result.status, ConversionStatus::kConverted) << out.result.error.what;
  EXPECT_EQ(GetU32BE(out.dpm, 64), 1u);
  EXPECT_EQ(out.dpm.size(), 920u - 2 * 96 - 2 * 68);
  EXPECT_EQ(out.qc, "/* omrf2dpm-generated qc file for p */\r\n\r\n$frame p_MESH_0 \r\n");
}

}  // namespace
}  // namespace ORVA
