// The importmd5mesh command run in-process against the compiler's project
// model: a hand-written model checked resource by resource with values worked
// out by hand, the baked-normal extension over two meshes, each rejection
// reason with a minimal file, and the argument errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "md5_command_harness.h"
#include "md5mesh_command.h"
#include "om_schema.h"

namespace {

using Args = std::vector<std::pair<TokenType, std::string>>;

class Md5MeshImportTest : public testing::Test {
 protected:
  // Writes the text to a scratch file and imports it with the extra arguments.
  CommandRun Import(const std::string& text, const Args& options = {}) {
    const std::string path = scratch_.File("model.md5mesh");
    EXPECT_TRUE(WriteFileText(path, text));
    Args args = {{String, path}};
    args.insert(args.end(), options.begin(), options.end());
    return harness_.Run(ImportMd5MeshCommand, args);
  }

  ScratchDir scratch_;
  Md5CommandHarness harness_;
};

ByteBuilder BigEndian() { return ByteBuilder(true); }

const char kMinimalMesh[] =
    "MD5Version 10\n"
    "commandline \"\"\n"
    "numJoints 1\n"
    "numMeshes 1\n"
    "joints {\n"
    "  \"j\" -1 ( 0 0 0 ) ( 0 0 0 )\n"
    "}\n"
    "mesh {\n"
    "  shader \"s\"\n"
    "  numverts 1\n"
    "  vert 0 ( 0 0 ) 0 1\n"
    "  numtris 1\n"
    "  tri 0 0 0 0\n"
    "  numweights 1\n"
    "  weight 0 0 1 ( 0 0 0 )\n"
    "}\n";

// The minimal file with one piece of text replaced.
std::string MinimalWith(const std::string& from, const std::string& to) {
  std::string text = kMinimalMesh;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(Md5MeshImportTest, ImportsHandWrittenModel) {
  std::string text;
  {
    Bytes bytes;
    ASSERT_TRUE(ReadFileBytes(std::string(OM_TEST_DATA_DIR) + "/md5/hero.md5mesh", &bytes));
    text.assign(bytes.begin(), bytes.end());
  }
  const CommandRun run = Import(text, {{Word, "NAME"}, {Punctuation, ":"}, {String, "hero"}});
  ASSERT_FALSE(run.exited) << run.output;
  EXPECT_NE(run.output.find("   --- Import MD5 Mesh\n       Input: "), std::string::npos);
  EXPECT_NE(run.output.find("\n       Name: hero\n       Imported OK\n"), std::string::npos) << run.output;

  const std::vector<MediaObject*> resources = harness_.Resources();
  ASSERT_EQ(resources.size(), 3u);
  StringEntry* hero = FindString("hero");
  ASSERT_NE(hero, nullptr);
  const uint32_t heroRef = Md5CommandHarness::Ref("hero");

  // Skeleton: root at (10, 0, 0) without rotation; arm relative to it at
  // (1, 2, 3) - (10, 0, 0) with the file's quaternion negated (case 1 gives
  // w > 0); tip relative to arm: R^T (0, 0, 2) = (2, 0, 0) and the inverse
  // rotation (0.5, 0.5, 0.5, 0.5).
  MediaObject* skeleton = resources[0];
  EXPECT_EQ(Md5CommandHarness::TypeOf(skeleton), kTypeSkeleton);
  EXPECT_EQ(skeleton->name, hero);
  EXPECT_EQ(skeleton->owner, hero);
  ByteBuilder bones = BigEndian();
  bones.I32(3);
  bones.I32(0).U32(Md5CommandHarness::Ref("root")).F32(10).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1);
  bones.I32(1).U32(Md5CommandHarness::Ref("arm")).F32(-9).F32(2).F32(3).F32(-0.5f).F32(-0.5f).F32(-0.5f).F32(0.5f);
  bones.I32(2).U32(Md5CommandHarness::Ref("tip")).F32(2).F32(0).F32(0).F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f);
  EXPECT_EQ(Md5CommandHarness::Data(skeleton), bones.bytes());

  // Points: vertex 0 = 1 * (root at (1, 2, 3)) = (11, 2, 3); vertex 1 =
  // 0.5 * (arm at (1, 0, 0)) + 0.5 * (root at (0, 0, 2)) = (0.5, 1, 2) + (5, 0, 1);
  // vertex 2 = 1 * (root at (0, 0, 0)) = (10, 0, 0).
  MediaObject* points = resources[1];
  EXPECT_EQ(Md5CommandHarness::TypeOf(points), kType3DPoints);
  EXPECT_EQ(points->name, hero);
  EXPECT_EQ(points->owner, hero);
  ByteBuilder pointData = BigEndian();
  pointData.I32(3).F32(11).F32(2).F32(3).F32(5.5f).F32(1).F32(3).F32(10).F32(0).F32(0);
  EXPECT_EQ(Md5CommandHarness::Data(points), pointData.bytes());

  // Deformation: root and arm are bound (tip only by weight 4, outside every
  // vertex range); vertex 2's list equals vertex 0's, so it shares blend 0.
  const std::vector<MediaObject*> pointChildren = Md5CommandHarness::Children(points);
  ASSERT_EQ(pointChildren.size(), 1u);
  EXPECT_EQ(Md5CommandHarness::TypeOf(pointChildren[0]), kTypeSkeletalDeform);
  EXPECT_EQ(pointChildren[0]->name, nullptr);
  EXPECT_EQ(pointChildren[0]->owner, nullptr);
  ByteBuilder deform = BigEndian();
  deform.U32(heroRef).I32(2).I32(2).U32(Md5CommandHarness::Ref("root")).U32(Md5CommandHarness::Ref("arm"));
  deform.I32(1).I32(0).F32(1.0f);
  deform.I32(2).I32(1).F32(0.5f).I32(0).F32(0.5f);
  deform.I32(0).I32(1).I32(0);
  EXPECT_EQ(Md5CommandHarness::Data(pointChildren[0]), deform.bytes());

  MediaObject* mesh = resources[2];
  EXPECT_EQ(Md5CommandHarness::TypeOf(mesh), kTypeTriangleMesh);
  EXPECT_EQ(mesh->name, nullptr);
  EXPECT_EQ(mesh->owner, hero);
  ByteBuilder meshData = BigEndian();
  meshData.U32(heroRef).I32(3).I32(1).I32(0).I32(1).I32(2).I32(0).I32(2).I32(1);
  EXPECT_EQ(Md5CommandHarness::Data(mesh), meshData.bytes());
  const std::vector<MediaObject*> meshChildren = Md5CommandHarness::Children(mesh);
  ASSERT_EQ(meshChildren.size(), 1u);
  EXPECT_EQ(Md5CommandHarness::TypeOf(meshChildren[0]), kTypeTexture);
  EXPECT_EQ(Md5CommandHarness::Data(meshChildren[0]), BigEndian().U32(Md5CommandHarness::Ref("models/hero")).bytes());
  const std::vector<MediaObject*> textureChildren = Md5CommandHarness::Children(meshChildren[0]);
  ASSERT_EQ(textureChildren.size(), 1u);
  EXPECT_EQ(Md5CommandHarness::TypeOf(textureChildren[0]), kTypeTextureCoordinates);
  EXPECT_EQ(Md5CommandHarness::Data(textureChildren[0]),
            BigEndian().F32(0.5f).F32(0.25f).F32(1).F32(0).F32(0).F32(1).bytes());

  EXPECT_EQ(harness_.Hint(hero, kTypeSkeleton, kHintBone), 3);
  EXPECT_EQ(harness_.Hint(hero, kType3DPoints, kHintPoint), 3);
  EXPECT_EQ(harness_.Hint(hero, kTypeSkeletalDeform, kHintBoneBinding), 2);
  EXPECT_EQ(harness_.Hint(hero, kTypeSkeletalDeform, kHintWeightBlend), 2);
  EXPECT_EQ(harness_.Hint(hero, kTypeSkeletalDeform, kHintWeight), 3);
  EXPECT_EQ(harness_.Hint(hero, kTypeTriangleMesh, kHintVertex), 3);
  EXPECT_EQ(harness_.Hint(hero, kTypeTriangleMesh, kHintTriangle), 1);
}

// Two meshes with baked normals and no model name: vertex points, first
// weights and blends count through the meshes globally; the Normals child
// comes before the Texture and holds the normals as read; everything that
// would carry the model name is null.
TEST_F(Md5MeshImportTest, ImportsTwoMeshesWithBakedNormals) {
  const std::string text =
      "MD5Version 10 commandline x numJoints 2 numMeshes 2\n"
      "joints { a -1 ( 0 0 0 ) ( 0 0 0 ) b 0 ( 0 0 1 ) ( 0 0 0 ) }\n"
      "mesh { shader first numverts 1\n"
      "  vern 0 ( 0 0 ) 0 1 ( 0 0 2 )\n"
      "  numtris 0 numweights 1 weight 0 0 1 ( 1 1 1 ) }\n"
      "mesh { shader second numverts 2\n"
      "  vern 0 ( 0.5 0.5 ) 0 1 ( 3 4 0 )\n"
      "  vern 1 ( 1 1 ) 1 2 ( -1 0 0 )\n"
      "  numtris 1 tri 0 1 0 1\n"
      "  numweights 3 weight 0 1 1 ( 0 0 0 ) weight 1 0 0.5 ( 2 0 0 ) weight 2 1 0.5 ( 0 2 0 ) }\n";
  const CommandRun run = Import(text, {{Word, "BakedNormals"}});
  ASSERT_FALSE(run.exited) << run.output;
  EXPECT_NE(run.output.find("       Baked normal extension enabled\n"), std::string::npos);
  EXPECT_NE(run.output.find("       Imported OK\n"), std::string::npos) << run.output;

  const std::vector<MediaObject*> resources = harness_.Resources();
  ASSERT_EQ(resources.size(), 4u);
  for (MediaObject* resource : resources) {
    EXPECT_EQ(resource->name, nullptr);
    EXPECT_EQ(resource->owner, nullptr);
  }
  // Points: (1, 1, 1) on a; b at (0, 0, 1) gives (0, 0, 1); then
  // 0.5 * (2, 0, 0) + 0.5 * (0, 2, 1) = (1, 1, 0.5).
  EXPECT_EQ(Md5CommandHarness::Data(resources[1]),
            BigEndian().I32(3).F32(1).F32(1).F32(1).F32(0).F32(0).F32(1).F32(1).F32(1).F32(0.5f).bytes());
  ByteBuilder deform = BigEndian();
  deform.U32(0).I32(2).I32(3).U32(Md5CommandHarness::Ref("a")).U32(Md5CommandHarness::Ref("b"));
  deform.I32(1).I32(0).F32(1).I32(1).I32(1).F32(1).I32(2).I32(0).F32(0.5f).I32(1).F32(0.5f);
  deform.I32(0).I32(1).I32(2);
  EXPECT_EQ(Md5CommandHarness::Data(Md5CommandHarness::Children(resources[1])[0]), deform.bytes());

  EXPECT_EQ(Md5CommandHarness::Data(resources[2]), BigEndian().U32(0).I32(1).I32(0).I32(0).bytes());
  EXPECT_EQ(Md5CommandHarness::Data(resources[3]),
            BigEndian().U32(0).I32(2).I32(1).I32(1).I32(2).I32(1).I32(0).I32(1).bytes());
  const std::vector<MediaObject*> children = Md5CommandHarness::Children(resources[3]);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(Md5CommandHarness::TypeOf(children[0]), kTypeNormals);
  EXPECT_EQ(Md5CommandHarness::Data(children[0]), BigEndian().F32(3).F32(4).F32(0).F32(-1).F32(0).F32(0).bytes());
  EXPECT_EQ(Md5CommandHarness::TypeOf(children[1]), kTypeTexture);
  EXPECT_EQ(Md5CommandHarness::Data(children[1]), BigEndian().U32(Md5CommandHarness::Ref("second")).bytes());
  EXPECT_EQ(Md5CommandHarness::Data(Md5CommandHarness::Children(children[1])[0]),
            BigEndian().F32(0.5f).F32(0.5f).F32(1).F32(1).bytes());
  EXPECT_EQ(harness_.Hint(nullptr, kTypeTriangleMesh, kHintVertex), 3);
  EXPECT_EQ(harness_.Hint(nullptr, kTypeSkeletalDeform, kHintWeight), 1 + 1 + 2);
}

// A file large enough to reach the command as a mapping of the file rather
// than a copy reads the same: a long comment between the joints and the
// meshes, then the last line with no line break.
TEST_F(Md5MeshImportTest, ImportsAFileLargeEnoughToBeMapped) {
  const std::string text = "MD5Version 10 commandline x numJoints 1 numMeshes 1\n"
                           "joints { a -1 ( 1 2 3 ) ( 0 0 0 ) }\n// " +
                           std::string(1 << 20, '#') +
                           "\nmesh { shader s numverts 2 vert 0 ( 0 0 ) 0 1 vert 1 ( 1 1 ) 1 1\n"
                           "numtris 1 tri 0 0 1 0 numweights 2 weight 0 0 1 ( 0 0 0 ) weight 1 0 0.5 ( 2 4 6 ) }";
  const CommandRun run = Import(text);
  ASSERT_FALSE(run.exited) << run.output;
  const std::vector<MediaObject*> resources = harness_.Resources();
  ASSERT_EQ(resources.size(), 3u);
  // (1, 2, 3) + (0, 0, 0); 0.5 * ((1, 2, 3) + (2, 4, 6)).
  EXPECT_EQ(Md5CommandHarness::Data(resources[1]),
            BigEndian().I32(2).F32(1).F32(2).F32(3).F32(1.5f).F32(3).F32(4.5f).bytes());
}

// Files that are accepted although they look odd.
TEST_F(Md5MeshImportTest, AcceptsEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"text after the last brace", std::string(kMinimalMesh) + "garbage \"unterminated"},
      // The range is checked against the weights of the whole file.
      {"weight range reaching into a later mesh",
       "MD5Version 10 commandline x numJoints 1 numMeshes 2 joints { j -1 ( 0 0 0 ) ( 0 0 0 ) }\n"
       "mesh { shader s numverts 1 vert 0 ( 0 0 ) 0 2 numtris 0 numweights 1 weight 0 0 1 ( 0 0 0 ) }\n"
       "mesh { shader s numverts 0 numtris 0 numweights 1 weight 0 0 1 ( 0 0 0 ) }\n"},
  };
  for (const Case& c : cases) {
    harness_.Reset();
    const CommandRun run = Import(c.text);
    EXPECT_NE(run.output.find("Imported OK"), std::string::npos) << c.name << "\n" << c.text;
  }
}

// Blends are numbered by first use; lists that differ only in the order of
// their entries are different blends; biases compare as numbers, so -0 and 0
// are equal; the weight positions play no part.
TEST_F(Md5MeshImportTest, BlendsFollowFirstUse) {
  const std::string text =
      "MD5Version 10 commandline x numJoints 2 numMeshes 1\n"
      "joints { a -1 ( 0 0 0 ) ( 0 0 0 ) b 0 ( 0 0 0 ) ( 0 0 0 ) }\n"
      "mesh { shader s numverts 5\n"
      "  vert 0 ( 0 0 ) 0 2\n"   // (a 0.5) (b 0.5)
      "  vert 1 ( 0 0 ) 2 2\n"   // (b 0.5) (a 0.5)
      "  vert 2 ( 0 0 ) 4 2\n"   // (a 0.5) (b 0.5) at other positions
      "  vert 3 ( 0 0 ) 6 1\n"   // (a -0)
      "  vert 4 ( 0 0 ) 7 1\n"   // (a 0)
      "  numtris 0 numweights 8\n"
      "  weight 0 0 0.5 ( 0 0 0 ) weight 1 1 0.5 ( 0 0 0 )\n"
      "  weight 2 1 0.5 ( 0 0 0 ) weight 3 0 0.5 ( 0 0 0 )\n"
      "  weight 4 0 0.5 ( 1 0 0 ) weight 5 1 0.5 ( 0 1 0 )\n"
      "  weight 6 0 -0 ( 0 0 0 ) weight 7 0 0 ( 0 0 0 ) }\n";
  ASSERT_NE(Import(text).output.find("Imported OK"), std::string::npos);
  ByteBuilder deform = BigEndian();
  deform.U32(0).I32(2).I32(3).U32(Md5CommandHarness::Ref("a")).U32(Md5CommandHarness::Ref("b"));
  deform.I32(2).I32(0).F32(0.5f).I32(1).F32(0.5f);
  deform.I32(2).I32(1).F32(0.5f).I32(0).F32(0.5f);
  deform.I32(1).I32(0).F32(-0.0f);  // written from the first list that used the blend
  deform.I32(0).I32(1).I32(0).I32(2).I32(2);
  EXPECT_EQ(Md5CommandHarness::Data(Md5CommandHarness::Children(harness_.Resources()[1])[0]), deform.bytes());
}

// Hundreds of blends, so the matching table grows several times while lists
// are still being matched: vertices 0-199 each bring a new bias, vertices
// 200-299 repeat the lists of vertices 0, 2, 4, ... 198.
TEST_F(Md5MeshImportTest, BlendsFollowFirstUseAcrossManyBlends) {
  std::string text =
      "MD5Version 10 commandline x numJoints 1 numMeshes 1\n"
      "joints { a -1 ( 0 0 0 ) ( 0 0 0 ) }\n"
      "mesh { shader s numverts 300\n";
  for (int i = 0; i < 300; ++i) text += "vert " + std::to_string(i) + " ( 0 0 ) " + std::to_string(i) + " 1\n";
  text += "numtris 0 numweights 300\n";
  for (int i = 0; i < 300; ++i) {
    const int biasThousandths = i < 200 ? i + 1 : 2 * (i - 200) + 1;
    text += "weight " + std::to_string(i) + " 0 " + std::to_string(biasThousandths / 1000.0) + " ( 0 0 0 )\n";
  }
  text += "}\n";
  ASSERT_NE(Import(text).output.find("Imported OK"), std::string::npos);
  const Bytes deform = Md5CommandHarness::Data(Md5CommandHarness::Children(harness_.Resources()[1])[0]);
  ASSERT_GT(deform.size(), 300u * 4);
  EXPECT_EQ(GetU32BE(deform, 8), 200u);  // blends
  const size_t vertexBlends = deform.size() - 300 * 4;
  for (uint32_t i = 0; i < 300; ++i) {
    EXPECT_EQ(GetU32BE(deform, vertexBlends + 4 * i), i < 200 ? i : 2 * (i - 200)) << "vertex " << i;
  }
}

TEST_F(Md5MeshImportTest, NoMeshesGiveAnEmptyPointSet) {
  ASSERT_FALSE(Import(MinimalWith("numMeshes 1", "numMeshes 0")).exited);
  const std::vector<MediaObject*> resources = harness_.Resources();
  ASSERT_EQ(resources.size(), 2u);
  EXPECT_EQ(Md5CommandHarness::Data(resources[1]), BigEndian().I32(0).bytes());
  EXPECT_EQ(Md5CommandHarness::Data(Md5CommandHarness::Children(resources[1])[0]),
            BigEndian().U32(0).I32(0).I32(0).bytes());
}

TEST_F(Md5MeshImportTest, ZeroWeightVertexGetsAnEmptyBlend) {
  ASSERT_FALSE(Import(MinimalWith("vert 0 ( 0 0 ) 0 1", "vert 0 ( 0 0 ) 0 0")).exited);
  const std::vector<MediaObject*> resources = harness_.Resources();
  ASSERT_EQ(resources.size(), 3u);
  // No vertex range covers weight 0, so nothing is bound; one empty blend.
  EXPECT_EQ(Md5CommandHarness::Data(Md5CommandHarness::Children(resources[1])[0]),
            BigEndian().U32(0).I32(0).I32(1).I32(0).I32(0).bytes());
  EXPECT_EQ(Md5CommandHarness::Data(resources[1]), BigEndian().I32(1).F32(0).F32(0).F32(0).bytes());
}

TEST_F(Md5MeshImportTest, OverlongRotationGetsZeroW) {
  // x^2 + y^2 = 2 > 1 gives w = 0: R = [-1 2 0; 2 -1 0; 0 0 -3], whose trace
  // takes the third case: s = 2 sqrt(1 - 1 + 1 + 3) = 4, so the stored
  // quaternion is (-(2 + 2) / 4, -1, -(0 + 0) / 4, (0 - 0) / 4).
  ASSERT_FALSE(Import(MinimalWith("( 0 0 0 ) ( 0 0 0 )", "( 0 0 0 ) ( 1 1 0 )")).exited);
  ByteBuilder expected = BigEndian();
  expected.I32(1).I32(0).U32(Md5CommandHarness::Ref("j")).F32(0).F32(0).F32(0);
  expected.F32(-1).F32(-1).F32(-0.0f).F32(0);
  EXPECT_EQ(Md5CommandHarness::Data(harness_.Resources()[0]), expected.bytes());
}

// Each reason to reject a file, shown with the smallest change to a valid one.
TEST_F(Md5MeshImportTest, RejectsBrokenFiles) {
  const std::string twoMeshes =
      "MD5Version 10 commandline x numJoints 1 numMeshes 2 joints { j -1 ( 0 0 0 ) ( 0 0 0 ) }\n"
      "mesh { shader s numverts 0 numtris 0 numweights 1 weight 0 0 1 ( 0 0 0 ) }\n"
      "mesh { shader s numverts 1 vert 0 ( 0 0 ) FIRST 1 numtris 0 numweights 0 }\n";
  std::string wrapping = twoMeshes;
  wrapping.replace(wrapping.find("FIRST"), 5, "-1");
  struct Case {
    const char* name;
    std::string text;
    bool baked;
    const char* reason;  // the line after "Import failed", behind the file name
  };
  const std::vector<Case> cases = {
      {"empty file", "", false, ":1: expected MD5Version, found end of file"},
      {"version 11", MinimalWith("MD5Version 10", "MD5Version 11"), false, ":1: expected 10, found 11"},
      {"keyword in another case", MinimalWith("numJoints", "numjoints"), false,
       ":3: expected numJoints, found numjoints"},
      {"too many joints", MinimalWith("numJoints 1", "numJoints 65537"), false, ":3: numJoints 65537 is above 65536"},
      {"negative joint count", MinimalWith("numJoints 1", "numJoints -1"), false, ":3: numJoints -1 is negative"},
      {"negative mesh count", MinimalWith("numMeshes 1", "numMeshes -1"), false, ":4: numMeshes -1 is negative"},
      {"counts beyond the text", MinimalWith("numMeshes 1", "numMeshes 1000"), false,
       ":4: numJoints 1 and numMeshes 1000 are more than the rest of the file can hold"},
      {"parent below -1", MinimalWith("\"j\" -1", "\"j\" -2"), false, ":6: joint 0: parent -2 is below -1"},
      {"parent not before its joint", MinimalWith("\"j\" -1", "\"j\" 0"), false,
       ":6: joint 0: parent 0 is not below its own index"},
      {"bracket glued to a number", MinimalWith("-1 ( 0 0 0 )", "-1 (0 0 0 )"), false, ":6: expected (, found (0"},
      {"vertex index off", MinimalWith("vert 0", "vert 1"), false, ":11: expected vert index 0, found 1"},
      {"vern without the option", MinimalWith("vert 0", "vern 0"), false, ":11: expected vert, found vern"},
      {"vert with the option", kMinimalMesh, true, ":11: expected vern, found vert"},
      {"negative vertex count", MinimalWith("numverts 1", "numverts -1"), false, ":10: numverts -1 is negative"},
      {"vertex count beyond the text", MinimalWith("numverts 1", "numverts 1000000"), false,
       ":10: numverts 1000000 is more than the rest of the file can hold"},
      {"triangle index off", MinimalWith("tri 0", "tri 1"), false, ":13: expected tri index 0, found 1"},
      {"triangle corner not below V", MinimalWith("tri 0 0 0 0", "tri 0 0 1 0"), false,
       ":13: tri 0: vertex index 1 is not below numverts 1"},
      {"negative triangle corner", MinimalWith("tri 0 0 0 0", "tri 0 0 -1 0"), false,
       ":13: tri 0: vertex index -1 is not below numverts 1"},
      {"negative triangle count", MinimalWith("numtris 1", "numtris -1"), false, ":12: numtris -1 is negative"},
      {"weight index off", MinimalWith("weight 0 0", "weight 1 0"), false, ":15: expected weight index 0, found 1"},
      {"weight joint not below N", MinimalWith("weight 0 0", "weight 0 1"), false,
       ":15: weight 0: joint 1 is not below numJoints 1"},
      {"negative weight count", MinimalWith("numweights 1", "numweights -1"), false,
       ":14: numweights -1 is negative"},
      {"first weight past the weights", MinimalWith("( 0 0 ) 0 1", "( 0 0 ) 1 0"), false,
       ":11: vert 0 of mesh 0: first weight 1 with 0 weights is outside the file's 1 weights"},
      {"weight range past the weights", MinimalWith("( 0 0 ) 0 1", "( 0 0 ) 0 2"), false,
       ":11: vert 0 of mesh 0: first weight 0 with 2 weights is outside the file's 1 weights"},
      {"negative weight count of a vertex", MinimalWith("( 0 0 ) 0 1", "( 0 0 ) 0 -1"), false,
       ":11: vert 0 of mesh 0: first weight 0 with -1 weights is outside the file's 1 weights"},
      {"missing closing brace of the joints", MinimalWith("0 0 0 )\n}\n", "0 0 0 )\n"), false,
       ":7: expected }, found mesh"},
      {"missing closing brace of the mesh", MinimalWith("1 ( 0 0 0 )\n}\n", "1 ( 0 0 0 )\n"), false,
       ":15: expected }, found end of file"},
      {"unterminated quoted token", MinimalWith("\"s\"", "\"s"), false,
       ":9: expected a shader name, found a quoted token without its closing quote"},
      {"overlong joint name", MinimalWith("\"j\"", std::string(100001, 'n')), false,
       ":6: a joint name of 100001 bytes is longer than 100000"},
      // Local first weight 2^32 - 1 plus the earlier mesh's weight would wrap to 0 in 32 bits.
      {"global first weight wraps in 32 bits", wrapping, false,
       ":3: vert 0 of mesh 1: first weight -1 with 1 weights is outside the file's 1 weights"},
  };
  for (const Case& c : cases) {
    const std::string& text = c.text;
    harness_.Reset();
    const CommandRun run = c.baked ? Import(text, {{Word, "bakednormals"}}) : Import(text);
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    const std::string tail = "       Import failed\n       " + scratch_.File("model.md5mesh") + c.reason + "\n";
    ASSERT_GE(run.output.size(), tail.size()) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail) << c.name;
    EXPECT_EQ(harness_.project()->resources, nullptr) << c.name;
    EXPECT_EQ(harness_.project()->hintGroups, nullptr) << c.name;
    EXPECT_EQ(harness_.project()->stringCount, 2u) << c.name;
  }
  // The same two-mesh file with a proper first weight is accepted.
  harness_.Reset();
  std::string valid = twoMeshes;
  valid.replace(valid.find("FIRST"), 5, "0");
  valid.replace(valid.find("numweights 0"), 12, "numweights 1 weight 0 0 1 ( 0 0 0 )");
  EXPECT_NE(Import(valid).output.find("Imported OK"), std::string::npos);
}

// Overlapping weight ranges could make skinning quadratic in the file size;
// more than 2^27 applied weights in all reject the file.
TEST_F(Md5MeshImportTest, RejectsTooManyAppliedWeights) {
  auto model = [](int vertices, int weights) {
    std::string text = "MD5Version 10 commandline x numJoints 1 numMeshes 1 joints { j -1 ( 0 0 0 ) ( 0 0 0 ) }\n";
    text += "mesh { shader s numverts " + std::to_string(vertices) + "\n";
    for (int i = 0; i < vertices; ++i) text += "vert " + std::to_string(i) + " ( 0 0 ) 0 " + std::to_string(weights) + "\n";
    text += "numtris 0 numweights " + std::to_string(weights) + "\n";
    for (int k = 0; k < weights; ++k) text += "weight " + std::to_string(k) + " 0 1 ( 0 0 0 )\n";
    return text + "}\n";
  };
  // 4097 vertices, each applying all 32768 weights: 2^27 + 32768 in all; the
  // last vertex (on line 4099) passes the cap.
  const CommandRun run = Import(model(4097, 32768));
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("       Import failed\n       " + scratch_.File("model.md5mesh") +
                            ":4099: the vertices apply more than 134217728 weights in all\n"),
            std::string::npos)
      << run.output.substr(0, 400);
  EXPECT_EQ(harness_.project()->resources, nullptr);
}

// A joint name over the string limit raises the runtime library's exception
// inside the command; the file is rejected and nothing escapes.
TEST_F(Md5MeshImportTest, RejectsOverlongJointName) {
  const CommandRun run = Import(MinimalWith("\"j\"", std::string(100001, 'n')));
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("       Import failed\n"), std::string::npos);
  EXPECT_EQ(harness_.project()->resources, nullptr);
  EXPECT_NE(Import(MinimalWith("\"j\"", std::string(100000, 'n'))).output.find("Imported OK"), std::string::npos);
}

TEST_F(Md5MeshImportTest, UnknownOptionWordsAreWarnedAbout) {
  const CommandRun run = Import(kMinimalMesh, {{Word, "bakednormal"}, {String, "x"}, {Word, "nam"}});
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.output, "   --- Import MD5 Mesh\n       Input: " + scratch_.File("model.md5mesh") +
                            "\n[1] Warning: unknown option bakednormal ignored\n"
                            "[1] Warning: unknown option nam ignored\n       Imported OK\n");
}

TEST_F(Md5MeshImportTest, ArgumentErrorsEndTheProcess) {
  CommandRun run = harness_.Run(ImportMd5MeshCommand, {{Word, "model.md5mesh"}});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("[1] Unexpected token type\n"), std::string::npos) << run.output;

  run = Import(kMinimalMesh, {{Word, "name"}, {String, "hero"}});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("[1] Syntax error\n"), std::string::npos) << run.output;

  run = Import(kMinimalMesh, {{Word, "name"}, {Punctuation, ":"}, {Word, "hero"}});
  EXPECT_TRUE(run.exited);
  EXPECT_NE(run.output.find("[1] Syntax error\n"), std::string::npos) << run.output;
  EXPECT_EQ(harness_.project()->resources, nullptr);
}

}  // namespace
