// Coordinates: `axes : zup` (the default) maps glTF's (x, y, z) to (z, x, y)
// for positions, normals, bones and keys, `keep` leaves them; `scale`
// multiplies positions and translations; a uniform scale on the armature's
// ancestors is baked in. Checked on the two-bone quad with one key that
// turns tip a quarter about glTF's z.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files.h"
#include "gltf_pipeline.h"
#include "two_bone_quad.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kHalf = std::sqrt(0.5);

gltf::Document TurnedQuad() {
  gltf::Document document = TwoBoneQuad();
  gltf::Animation animation;
  animation.name = "turn";
  document.AddChannel(&animation, kTipNode, "rotation", {0}, {0, 0, kHalf, kHalf});
  document.AddAnimation(animation);
  return document;
}

TEST(GltfAxesTest, AxesAndScaleOptions) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  struct Case {
    std::string options;
    Pose tipBind;
    Pose tipTurned;
    std::vector<ExpectedInfluence> v0;  // (-1, 0, 0) on root
    std::vector<ExpectedInfluence> v2;  // (1, 4, 0): tip 0.75, root 0.25
  };
  const Case cases[] = {
      // As in the file.
      {"axes : keep",
       TranslationPose(0, 2, 0),
       RotationZ(kPi / 2, 0, 2, 0),
       {{0, 1, {-1, 0, 0}, {0, 0, 1}}},
       {{1, 0.75, {0.75, 1.5, 0}, {0, 0, 0.75}}, {0, 0.25, {0.25, 1, 0}, {0, 0, 0.25}}}},
      // (x, y, z) -> (z, x, y): tip binds at (0, 0, 2); v2 - tip = (1, 2, 0)
      // -> (0, 1, 2), times 0.75 = (0, 0.75, 1.5); the normal (0, 0, 1) ->
      // (1, 0, 0). glTF's z is our x, so the quarter turn about z (x to y)
      // turns our y to our z: a quarter about x.
      {"",
       TranslationPose(0, 0, 2),
       RotationX(kPi / 2, 0, 0, 2),
       {{0, 1, {0, -1, 0}, {1, 0, 0}}},
       {{1, 0.75, {0, 0.75, 1.5}, {0.75, 0, 0}}, {0, 0.25, {0, 0.25, 1}, {0.25, 0, 0}}}},
      // Twice as large, then mapped: tip at (0, 0, 4); v2 (2, 8, 0) -> (0, 2, 8),
      // minus tip (0, 2, 4), times 0.75 = (0, 1.5, 3); root: (0, 2, 8) x 0.25.
      {"axes : zup scale : 2",
       TranslationPose(0, 0, 4),
       RotationX(kPi / 2, 0, 0, 4),
       {{0, 1, {0, -2, 0}, {1, 0, 0}}},
       {{1, 0.75, {0, 1.5, 3}, {0.75, 0, 0}}, {0, 0.25, {0, 0.5, 2}, {0.25, 0, 0}}}},
      // Half size, axes kept: tip at (0, 1, 0); v2 (0.5, 2, 0) - tip = (0.5, 1, 0).
      {"scale : 0.5 axes : keep",
       TranslationPose(0, 1, 0),
       RotationZ(kPi / 2, 0, 1, 0),
       {{0, 1, {-0.5, 0, 0}, {0, 0, 1}}},
       {{1, 0.75, {0.375, 0.75, 0}, {0, 0, 0.75}}, {0, 0.25, {0.125, 0.5, 0}, {0, 0, 0.25}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? std::string("default options") : c.options);
    ScratchDir dir;
    ASSERT_TRUE(gltf::WriteDocument(TurnedQuad(), dir.File("quad.glb"), gltf::Layout::kGlb));
    om::dpm::Model model;
    ASSERT_TRUE(CompileAndConvert(dir.path(), "importgltf \"quad.glb\" name : \"quad\" " + c.options + "\n", &model));
    ASSERT_EQ(model.frames.size(), 2u);
    ExpectPose(model.frames[0].poses[0], TranslationPose(0, 0, 0), 1e-6);
    ExpectPose(model.frames[0].poses[1], c.tipBind, 1e-6);
    ExpectPose(model.frames[1].poses[1], c.tipTurned, 1e-6);
    ASSERT_EQ(model.meshes.size(), 1u);
    ExpectInfluences(model.meshes[0], VertexByUv(model.meshes[0], 0, 1), c.v0, 1e-6);
    ExpectInfluences(model.meshes[0], VertexByUv(model.meshes[0], 1, 0), c.v2, 1e-6);
  }
}

// An exporter that works in centimetres puts the armature under a node
// scaled by 0.01 and writes positions, joint translations, inverse bind
// matrices and keys in the armature's units. The import bakes the scale in:
// the model comes out as the quad in metres, and a key of (0, 300, 0) moves
// tip to (0, 3, 0).
TEST(GltfAxesTest, UniformAncestorScaleIsBaked) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  gltf::Document document;
  const int positions = document.AddAccessor("VEC3", {-100, 0, 0, 100, 0, 0, 100, 400, 0, -100, 400, 0});
  const int normals = document.AddAccessor("VEC3", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
  const int uvs = document.AddAccessor("VEC2", {0, 1, 1, 1, 1, 0, 0, 0});
  const int joints = document.AddAccessor("VEC4", {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
                                          gltf::Stored(gltf::kUnsignedByte));
  const int weights = document.AddAccessor("VEC4", {1, 0, 0, 0, 1, 0, 0, 0, 0.75, 0.25, 0, 0, 1, 0, 0, 0});
  const int indices = document.AddAccessor("SCALAR", {0, 1, 2, 0, 2, 3}, gltf::Stored(gltf::kUnsignedShort));
  std::vector<double> inverseBind;
  for (double v : Translation(0, -200, 0)) inverseBind.push_back(v);
  for (double v : Translation(0, 0, 0)) inverseBind.push_back(v);
  const int bind = document.AddAccessor("MAT4", inverseBind);
  gltf::Primitive primitive;
  primitive.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs},
                          {"JOINTS_0", joints},    {"WEIGHTS_0", weights}};
  primitive.indices = indices;
  primitive.material = document.AddMaterial("quad_skin");
  gltf::Node armature;  // 0
  armature.name = "Armature";
  armature.children = {1, 3};
  armature.scale = {{0.01, 0.01, 0.01}};
  gltf::Node root;  // 1
  root.name = "root";
  root.children = {2};
  gltf::Node tip;  // 2
  tip.name = "tip";
  tip.translation = {{0, 200, 0}};
  gltf::Node quad;  // 3
  quad.name = "quad";
  quad.mesh = document.AddMesh("quad", {primitive});
  quad.skin = 0;
  for (const gltf::Node& node : {armature, root, tip, quad}) document.AddNode(node);
  gltf::Skin skin;
  skin.joints = {2, 1};
  skin.inverseBindMatrices = bind;
  document.AddSkin(skin);
  document.SetScene({0});
  gltf::Animation animation;
  animation.name = "stretch";
  document.AddChannel(&animation, 2, "translation", {0, 1}, {0, 200, 0, 0, 400, 0});
  document.AddAnimation(animation);
  ASSERT_TRUE(gltf::WriteDocument(document, dir.File("cm.gltf"), gltf::Layout::kGltfDataUri));

  om::dpm::Model model;
  ASSERT_TRUE(CompileAndConvert(dir.path(), "importgltf \"cm.gltf\" name : \"quad\" axes : keep rate : 2\n", &model));
  ASSERT_EQ(model.bones.size(), 2u);
  EXPECT_EQ(model.bones[0].name, "root");
  EXPECT_EQ(model.bones[1].name, "tip");
  ASSERT_EQ(model.frames.size(), 4u);
  ExpectPose(model.frames[0].poses[1], TranslationPose(0, 2, 0), 1e-5);
  ExpectPose(model.frames[2].poses[1], TranslationPose(0, 3, 0), 1e-5);  // t = 0.5: (0, 300, 0) x 0.01
  ExpectPose(model.frames[3].poses[1], TranslationPose(0, 4, 0), 1e-5);
  ASSERT_EQ(model.meshes.size(), 1u);
  const om::dpm::Mesh& mesh = model.meshes[0];
  // As the quad in metres: v2 (1, 4, 0) is tip 0.75 x (1, 2, 0), root 0.25 x (1, 4, 0).
  ExpectInfluences(mesh, VertexByUv(mesh, 0, 1), {{0, 1.0, {-1, 0, 0}, {0, 0, 1}}}, 1e-5);
  ExpectInfluences(mesh, VertexByUv(mesh, 1, 0),
                   {{1, 0.75, {0.75, 1.5, 0}, {0, 0, 0.75}}, {0, 0.25, {0.25, 1, 0}, {0, 0, 0.25}}}, 1e-5);
  ExpectInfluences(mesh, VertexByUv(mesh, 0, 0), {{1, 1.0, {-1, 2, 0}, {0, 0, 1}}}, 1e-5);
}

}  // namespace
