// The converter's DPM writer against the shared DPM reader: the hand-worked
// two-bone model and the shipped-example-like models are written by the
// converter, read back and written again by the whole-model writer, which
// must give the converter's bytes (both place parts by the same plan).
#include <gtest/gtest.h>

#include "conversion.h"
#include "dpm_checks.h"
#include "dpm_format.h"
#include "dpm_model_writer.h"
#include "dpm_reader.h"
#include "files.h"
#include "memory_stream.h"
#include "model_spec.h"

namespace ORVA {
namespace {

Bytes ConvertToDpm(const testing::ModelSpec& spec) {
  const Bytes container = testing::BuildContainer(spec);
  MemoryStream dpm;
  const ConversionResult result =
      ConvertImage(container.data(), static_cast<uint32_t>(container.size()), &dpm, om::dpm::kMaxFileSize);
  EXPECT_EQ(result.status, ConversionStatus::kConverted) << result.error.what;
  return dpm.Bytes();
}

TEST(DpmRoundTrip, ConverterOutputReadsBackAndWritesTheSameBytes) {
  testing::ModelSpec noAnimation = testing::TwoBoneModel();
  noAnimation.animations.clear();
  for (const testing::ModelSpec& spec : {testing::TwoBoneModel(), noAnimation}) {
    const Bytes bytes = ConvertToDpm(spec);
    om::dpm::Model model;
    om::dpm::ReadError error;
    ASSERT_TRUE(om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &error)) << error.Message();
    EXPECT_EQ(om::dpm::WriteModel(model), bytes);
    EXPECT_TRUE(om::dpm::CheckModel(model).findings.empty());
  }
}

// Values worked out for the two-bone model (see two_bone_model_test.cpp).
TEST(DpmRoundTrip, TwoBoneModelFieldsThroughTheReader) {
  const Bytes bytes = ConvertToDpm(testing::TwoBoneModel());
  om::dpm::Model model;
  om::dpm::ReadError error;
  ASSERT_TRUE(om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &error)) << error.Message();
  EXPECT_EQ(model.header.fileSize, 920u);
  ASSERT_EQ(model.bones.size(), 2u);
  EXPECT_EQ(model.bones[0].name, "root");
  EXPECT_EQ(model.bones[0].parent, -1);
  EXPECT_EQ(model.bones[1].name, "arm");
  EXPECT_EQ(model.bones[1].parent, 0);
  ASSERT_EQ(model.meshes.size(), 1u);
  const om::dpm::Mesh& mesh = model.meshes[0];
  EXPECT_EQ(mesh.entry.shader, "skin");
  EXPECT_EQ(mesh.firstInfluence, (std::vector<uint32_t>{0, 1, 3, 5}));
  EXPECT_EQ(mesh.influences[1].bone, 1u);
  EXPECT_EQ(mesh.influences[1].weight, 0.75f);
  EXPECT_EQ(mesh.influences[1].origin[2], 1.5f);
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{1, 0, 2}));
  ASSERT_EQ(model.frames.size(), 3u);
  EXPECT_EQ(model.frames[0].entry.name, "ref1_0");
  EXPECT_EQ(model.frames[2].entry.name, "run_1");
  EXPECT_EQ(model.frames[2].entry.bounds.mins[0], 0.5f);
  EXPECT_EQ(model.frames[1].poses[1].m[0][0], -1.0f);  // the arm turned half a turn
  EXPECT_EQ(model.frames[2].poses[1].m[0][0], 1.0f);   // and back
  EXPECT_EQ(model.frames[2].poses[1].m[2][3], 4.0f);
}

}  // namespace
}  // namespace ORVA
