// One model imported through omedia and checked resource by resource against
// values worked out by hand from the PSK layout and the model layouts.
#include <gtest/gtest.h>

#include "expect_data.h"
#include "psk_fixtures.h"

namespace {

using Hints = std::map<std::tuple<std::string, std::string, std::string>, int32_t>;

// The whole expected container content for HandWorkedModel, named `model`
// (or kNoName without a name option).
void ExpectHandWorkedModel(const ImportRun& run, const char* model) {
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  ASSERT_TRUE(run.written);
  const ContainerView& c = run.container;
  ASSERT_EQ(c.resources.size(), 5u);

  const ContainerRecord& skeleton = c.resources[0];
  EXPECT_EQ(skeleton.type, "AX3Skeleton");
  EXPECT_EQ(skeleton.name, model);
  EXPECT_EQ(skeleton.owner, model);
  EXPECT_TRUE(skeleton.children.empty());
  // Parent + 1 (root 0), name, position, converted rotation x y z w: the root's
  // (.5,.5,.5,.5) becomes the conjugate with x and z negated again; Arm's w < 0
  // gives (.5,.5,.5,.5); Hand's w = 2 counts as 1; zeros negate to -0.
  ExpectData(c, skeleton,
             {4,
              0, "Root", 10.0, 20.0, 30.0, 0.5, -0.5, 0.5, 0.5,
              1, "Arm", 1.0, 0.0, 0.0, 0.5, 0.5, 0.5, 0.5,
              2, "Hand", 0.0, 1.0, 0.0, -0.0, -0.0, -0.0, 1.0,
              1, "Unused", 0.0, 0.0, 1.0, -0.0, -0.0, -0.0, 1.0});

  const ContainerRecord& points = c.resources[1];
  EXPECT_EQ(points.type, "3DPoints");
  EXPECT_EQ(points.name, model);
  EXPECT_EQ(points.owner, model);
  ExpectData(c, points, {4, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, -1.0, 0.0, 0.5});
  ASSERT_EQ(points.children.size(), 1u);
  // Bindings: the three weighted bones in bone order. Sorted lists: point 0
  // [Root 1], points 1 and 2 [Arm .75, Hand .25] (one blend), point 3 [Arm .5, Hand .5].
  EXPECT_EQ(points.children[0].type, "AX3SkeletalDeform");
  ExpectData(c, points.children[0],
             {model, 3, 3, "Root", "Arm", "Hand",
              1, 0, 1.0,
              2, 1, 0.75, 2, 0.25,
              2, 1, 0.5, 2, 0.5,
              0, 1, 1, 2});

  // Material 0: faces 0 and 2 over wedges 0, 1, 2. Material 1: face (4, 3, 2),
  // vertices numbered in wedge order 2, 3, 4. Material 2: no faces.
  struct Section {
    std::vector<Value> mesh;
    const char* texture;
    std::vector<Value> coordinates;
  };
  const Section sections[] = {
      {{model, 3, 2, 0, 1, 2, 0, 1, 2, 2, 1, 0}, "Skin", {0.0, 0.0, 1.0, 0.0, 0.0, 1.0}},
      {{model, 3, 1, 2, 3, 1, 2, 1, 0}, "Metal", {0.0, 1.0, 1.0, 1.0, 0.5, 0.5}},
      {{model, 0, 0}, "Spare", {}},
  };
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("section " + std::to_string(s));
    const ContainerRecord& mesh = c.resources[2 + s];
    EXPECT_EQ(mesh.type, "TriangleMesh");
    EXPECT_EQ(mesh.name, kNoName);
    EXPECT_EQ(mesh.owner, model);
    ExpectData(c, mesh, sections[s].mesh);
    ASSERT_EQ(mesh.children.size(), 1u);
    const ContainerRecord& texture = mesh.children[0];
    EXPECT_EQ(texture.type, "Texture");
    ExpectData(c, texture, {sections[s].texture});
    ASSERT_EQ(texture.children.size(), 1u);
    EXPECT_EQ(texture.children[0].type, "TextureCoordinates");
    ExpectData(c, texture.children[0], sections[s].coordinates);
  }

  Hints expected = {{{model, "AX3Skeleton", "Bone"}, 4},         {{model, "3DPoints", "Point"}, 4},
                    {{model, "AX3SkeletalDeform", "BoneBinding"}, 3}, {{model, "AX3SkeletalDeform", "WeightBlend"}, 3},
                    {{model, "AX3SkeletalDeform", "Weight"}, 5},      {{model, "TriangleMesh", "Vertex"}, 6},
                    {{model, "TriangleMesh", "Triangle"}, 3}};
  EXPECT_EQ(c.hints, expected);
}

TEST(ImportPskModel, WritesEveryResourceWithTheModelName) {
  ImportRun run = RunImport(PskFileBytes(HandWorkedModel()), "name : \"model\"");
  ExpectHandWorkedModel(run, "model");
  EXPECT_NE(run.process.output.find(std::string(kImportBanner) + "       Name: model\n"), std::string::npos)
      << run.process.output;
  // Interning order fixes the string indices stored in the data.
  std::vector<std::string> strings = {"TableOfContents", "Hints", "model", "AX3Skeleton", "Bone", "Root", "Arm",
                                      "Hand", "Unused", "3DPoints", "Point", "AX3SkeletalDeform", "BoneBinding",
                                      "WeightBlend", "Weight", "TriangleMesh", "Vertex", "Triangle", "Texture",
                                      "Skin", "TextureCoordinates", "Metal", "Spare"};
  EXPECT_EQ(run.container.strings, strings);
}

TEST(ImportPskModel, WithoutNameEveryNameIsNone) {
  ImportRun run = RunImport(PskFileBytes(HandWorkedModel()), "");
  ExpectHandWorkedModel(run, kNoName);
  EXPECT_EQ(run.process.output.find("Name:"), std::string::npos);
}

TEST(ImportPskModel, WeightsOfOnePointAndBoneKeepTheirFileOrder) {
  PskFile f = MinimalModel();
  f.weights = {{0.25f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {0.25f, 1, 0}};
  ImportRun run = RunImport(PskFileBytes(f), "name : \"m\"");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  ASSERT_EQ(run.container.resources.size(), 3u);
  // Same bone twice per point: the stable sort keeps file order, so the lists differ.
  ExpectData(run.container, run.container.resources[1].children[0],
             {"m", 1, 2, "Root", 2, 0, 0.25, 0, 0.5, 2, 0, 0.5, 0, 0.25, 0, 1});
}

TEST(ImportPskModel, NearlyEqualWeightsAreDifferentBlends) {
  PskFile f = MinimalModel();
  f.weights = {{0.5f, 0, 0}, {0.50000006f, 1, 0}};
  ImportRun run = RunImport(PskFileBytes(f), "");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  ExpectData(run.container, run.container.resources[1].children[0],
             {kNoName, 1, 2, "Root", 1, 0, 0.5, 1, 0, 0.50000006f, 0, 1});
}

// An empty weight chunk binds every point rigidly to bone 0: one binding
// (Root), one blend of weight 1 that both points use, and a warning.
TEST(ImportPskModel, WithoutWeightsEveryPointIsBoundToTheRoot) {
  PskFile f = MinimalModel();
  f.weights.clear();
  ImportRun run = RunImport(PskFileBytes(f), "name : \"m\"");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  EXPECT_NE(run.process.output.find(std::string(kImportBanner) + "       Name: m\n"
                                    "[2] Warning: model.psk: 2 points have no weight; bound rigidly to bone 0 (Root)\n"),
            std::string::npos)
      << run.process.output;
  const ContainerView& c = run.container;
  ASSERT_EQ(c.resources.size(), 3u);
  EXPECT_EQ(c.resources[1].type, "3DPoints");
  ASSERT_EQ(c.resources[1].children.size(), 1u);
  ExpectData(c, c.resources[1].children[0], {"m", 1, 1, "Root", 1, 0, 1.0, 0, 0});
}

// Chunks with no records parse; the result is an empty skeleton and points.
TEST(ImportPskModel, AllChunksEmpty) {
  ImportRun run = RunImport(PskFileBytes(PskFile()), "");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  const ContainerView& c = run.container;
  ASSERT_EQ(c.resources.size(), 2u);
  ExpectData(c, c.resources[0], {0});
  ExpectData(c, c.resources[1], {0});
  EXPECT_TRUE(c.resources[1].children.empty());
}

// A 64-character name without terminator keeps all 64 characters.
TEST(ImportPskModel, FullLengthNamesKeepEveryCharacter) {
  PskFile f = MinimalModel();
  const std::string longName(64, 'b');
  const std::string longMaterial(64, 'm');
  f.bones[1].name = longName;
  f.materials[0] = longMaterial;
  ImportRun run = RunImport(PskFileBytes(f), "");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  const ContainerView& c = run.container;
  ASSERT_EQ(c.resources.size(), 3u);
  DataReader skeleton(c, c.resources[0].data);
  skeleton.U32();
  for (int k = 0; k < 9; ++k) skeleton.U32();  // bone 0
  skeleton.U32();
  EXPECT_EQ(skeleton.OptionalString(), longName);
  ExpectData(c, c.resources[2].children[0], {longMaterial.c_str()});
}

}  // namespace
