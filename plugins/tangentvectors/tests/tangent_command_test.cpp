// The tangentvectors command on a hand-made quad. Positions (0,0,0), (2,0,0),
// (2,1,0), (0,1,0) and a fifth unused vertex; triangles (0,1,2), (0,2,3).
// With uv = (0,0), (1,0), (1,1), (0,1) both triangles give det 1, Tf along
// E1 dv2 - E2 dv1 = (2,0,0) and Bf along E2 du1 - E1 du2 = (0,1,0): tangent
// +x, bitangent +y, and with normal +z (n x t) . s = 1, right-handed.
#include <limits>
#include "generator_fixture.h"
#include "om_schema.h"
#include "om_vector_schema.h"
#include "tangent_command.h"

namespace {

const TokenSpec kCompression{Word, "compression", 1};
const TokenSpec kColon{Punctuation, ":", 1};
const char kBanner[] = "   --- Generate tangent vectors\n";
const char kSwitching[] = "       Compressed normals not present, switching to low compression\n";

const std::vector<float> kQuadUv = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
const std::vector<float> kQuadUvFlipped = {0, 0, 1, 0, 1, -1, 0, -1, 0, 0};
// u and v swapped: tangent +y, bitangent +x, left-handed.
const std::vector<float> kQuadUvSwapped = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};

class TangentTest : public GeneratorTest {
 protected:
  MediaObject* AddQuad(const char* model) {
    if (project_->resources == nullptr) AddPoints(model, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0});
    return AddMesh(model, {0, 1, 2, 3, 0}, {0, 1, 2, 0, 2, 3});
  }
  void AddPlainNormals(MediaObject* mesh, float x, float y, float z) {
    std::vector<float> values;
    for (int v = 0; v < 5; ++v) values.insert(values.end(), {x, y, z});
    AddFloatChild(mesh, kTypeNormals, values);
  }
  // Five (0, 0) pairs: the normal +z.
  void AddPackedUpNormals(MediaObject* mesh) { AddU16Child(mesh, kTypeCompressedNormals, std::vector<uint16_t>(10, 0)); }

  std::vector<uint8_t> OnlyChild(MediaObject* texture, const char* type) {
    std::vector<MediaObject*> found = Children(texture, type);
    EXPECT_EQ(1u, found.size());
    EXPECT_EQ(1u, Children(texture, kTypeTangentVectors).size() +
                      Children(texture, kTypeCompressedTangentVectors).size() +
                      Children(texture, kTypeHighCompressedTangentVectors).size());
    return found.empty() ? std::vector<uint8_t>() : DataOf(found[0]);
  }
};

// Five TangentVectors records: four quad vertices with tangent t and
// bitangent s, then the unused vertex with the (1, 0, 0) defaults.
std::vector<uint8_t> FrameRecords(std::vector<float> t, std::vector<float> s) {
  std::vector<float> values;
  for (int v = 0; v < 4; ++v) {
    values.insert(values.end(), t.begin(), t.end());
    values.insert(values.end(), s.begin(), s.end());
  }
  values.insert(values.end(), {1, 0, 0, 1, 0, 0});
  return FloatBytes(values);
}

// Five CompressedTangentVectors records; the unused vertex has (n x t) . s = 0: w = -1.
std::vector<uint8_t> LowRecords(std::vector<float> t, float w) {
  std::vector<float> values;
  for (int v = 0; v < 4; ++v) {
    values.insert(values.end(), t.begin(), t.end());
    values.push_back(w);
  }
  values.insert(values.end(), {1, 0, 0, -1});
  return FloatBytes(values);
}

TEST_F(TangentTest, QuadFramesInEveryMode) {
  struct ModeCase {
    std::vector<TokenSpec> tokens;
    const char* echo;
    const char* type;
    std::vector<uint8_t> records;
  } cases[] = {
      {{}, "", kTypeTangentVectors, FrameRecords({1, 0, 0}, {0, 1, 0})},
      {{kCompression, kColon, {Word, "None", 1}}, "       Compression disabled\n", kTypeTangentVectors,
       FrameRecords({1, 0, 0}, {0, 1, 0})},
      {{kCompression}, "       Compression enabled\n", kTypeCompressedTangentVectors, LowRecords({1, 0, 0}, 1)},
      {{kCompression, kColon, {Word, "LOW", 1}}, "       Compression set to low\n", kTypeCompressedTangentVectors,
       LowRecords({1, 0, 0}, 1)},
      // Tangent +x against normal +z: code 24576 (see the encoding tests); the
      // unused vertex's t = (1, 0, 0) codes the same with bit 15 clear.
      {{kCompression, kColon, {Word, "high", 1}}, "       Compression set to high\n",
       kTypeHighCompressedTangentVectors, U16Bytes({24576, 24576, 24576, 24576, 24576})},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.type);
    ReleaseAllProjects();
    project_ = StartProject();
    MediaObject* mesh = AddQuad(nullptr);
    AddPackedUpNormals(mesh);
    MediaObject* texture = AddTexture(mesh, &kQuadUv);
    CommandRun run = Run(TangentVectorsCommand, c.tokens);
    EXPECT_EQ(-1, run.exitStatus);
    EXPECT_EQ(std::string(kBanner) + c.echo, run.output);
    EXPECT_EQ(c.records, OnlyChild(texture, c.type));
  }
}

TEST_F(TangentTest, FlippedVNegatesBitangentAndHandedness) {
  struct FlipCase {
    std::vector<TokenSpec> tokens;
    const char* type;
    std::vector<uint8_t> records;
  } cases[] = {
      {{}, kTypeTangentVectors, FrameRecords({1, 0, 0}, {0, -1, 0})},
      {{kCompression}, kTypeCompressedTangentVectors, LowRecords({1, 0, 0}, -1)},
      {{kCompression, kColon, {Word, "high", 1}}, kTypeHighCompressedTangentVectors,
       U16Bytes({0xE000, 0xE000, 0xE000, 0xE000, 0x6000})},
  };
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(c.type);
    ReleaseAllProjects();
    project_ = StartProject();
    MediaObject* mesh = AddQuad(nullptr);
    AddPackedUpNormals(mesh);
    MediaObject* texture = AddTexture(mesh, &kQuadUvFlipped);
    ASSERT_EQ(-1, Run(TangentVectorsCommand, c.tokens).exitStatus);
    EXPECT_EQ(c.records, OnlyChild(texture, c.type));
  }
}

TEST_F(TangentTest, EachTextureUsesItsOwnCoordinates) {
  MediaObject* mesh = AddQuad(nullptr);
  AddPlainNormals(mesh, 0, 0, 1);
  MediaObject* first = AddTexture(mesh, &kQuadUv);
  MediaObject* bare = AddTexture(mesh, nullptr);
  MediaObject* second = AddTexture(mesh, &kQuadUvSwapped);
  CommandRun run = Run(TangentVectorsCommand, {});
  EXPECT_EQ(-1, run.exitStatus);
  EXPECT_EQ(kBanner, run.output);
  EXPECT_EQ(FrameRecords({1, 0, 0}, {0, 1, 0}), OnlyChild(first, kTypeTangentVectors));
  EXPECT_EQ(FrameRecords({0, 1, 0}, {1, 0, 0}), OnlyChild(second, kTypeTangentVectors));
  EXPECT_EQ(nullptr, bare->children);  // no coordinates: nothing added
  // Normals objects are not touched, nothing is added under the mesh itself.
  EXPECT_EQ(1u, Children(mesh, kTypeNormals).size());
}

TEST_F(TangentTest, HighSwitchesToLowOnlyForMeshWithoutCompressedNormals) {
  // Mesh A has plain normals only; mesh B has both, and its compressed +z
  // wins over its (deliberately wrong) plain -x normals.
  MediaObject* meshA = AddQuad("m");
  AddPlainNormals(meshA, 0, 0, 1);
  MediaObject* textureA = AddTexture(meshA, &kQuadUv);
  MediaObject* meshB = AddQuad("m");
  AddPlainNormals(meshB, -1, 0, 0);
  AddPackedUpNormals(meshB);
  MediaObject* textureB = AddTexture(meshB, &kQuadUvSwapped);
  CommandRun run = Run(TangentVectorsCommand, {{Word, "name", 1}, kColon, {String, "m", 1}, kCompression, kColon,
                                               {Word, "high", 1}});
  EXPECT_EQ(-1, run.exitStatus);
  EXPECT_EQ(std::string(kBanner) + "       Name: m\n       Compression set to high\n" + kSwitching, run.output);
  EXPECT_EQ(LowRecords({1, 0, 0}, 1), OnlyChild(textureA, kTypeCompressedTangentVectors));
  // Swapped coordinates: tangent +y is -b for normal +z, code 0; left-handed.
  EXPECT_EQ(U16Bytes({0x8000, 0x8000, 0x8000, 0x8000, 24576}), OnlyChild(textureB, kTypeHighCompressedTangentVectors));
}

TEST_F(TangentTest, CollinearCoordinatesAddNothing) {
  // All four coordinates on one line: every det is 0, so every vertex keeps
  // zero sums and gets the defaults.
  MediaObject* mesh = AddQuad(nullptr);
  AddPlainNormals(mesh, 0, 0, 1);
  const std::vector<float> line = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0};
  MediaObject* texture = AddTexture(mesh, &line);
  ASSERT_EQ(-1, Run(TangentVectorsCommand, {}).exitStatus);
  EXPECT_EQ(FrameRecords({1, 0, 0}, {1, 0, 0}), OnlyChild(texture, kTypeTangentVectors));
}

TEST_F(TangentTest, NonFiniteInputsStayDefined) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AddPoints(nullptr, {nan, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0});
  MediaObject* mesh = AddMesh(nullptr, {0, 1, 2, 3, 0}, {0, 1, 2, 0, 2, 3});
  AddPackedUpNormals(mesh);
  const std::vector<float> uv = {nan, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  MediaObject* texture = AddTexture(mesh, &uv);
  ASSERT_EQ(-1, Run(TangentVectorsCommand, {kCompression, kColon, {Word, "high", 1}}).exitStatus);
  EXPECT_EQ(10u, OnlyChild(texture, kTypeHighCompressedTangentVectors).size());
}

TEST_F(TangentTest, RejectsBrokenInput) {
  struct BrokenCase {
    const char* label;
    int build;  // which defect to build, below
    const char* message;
  } cases[] = {
      {"mesh without normals", 0, "Tangent vector generation failed\n"},
      {"short Normals", 1, "Read overflow\n"},
      {"short CompressedNormals", 2, "Read overflow\n"},
      {"short TextureCoordinates", 3, "Read overflow\n"},
      {"corner index = V", 4, "Tangent vector generation failed\n"},
      {"no points", 5, "Points data not found\n"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.label);
    ReleaseAllProjects();
    project_ = StartProject();
    if (c.build != 5) AddPoints(nullptr, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    MediaObject* mesh = AddMesh(nullptr, {0, 1, 2}, {0, 1, c.build == 4 ? 3 : 2});
    if (c.build == 1) AddFloatChild(mesh, kTypeNormals, {0, 0, 1, 0, 0, 1, 0, 0});
    if (c.build == 2) AddU16Child(mesh, kTypeCompressedNormals, {0, 0, 0, 0, 0});
    if (c.build >= 3) AddU16Child(mesh, kTypeCompressedNormals, std::vector<uint16_t>(6, 0));
    const std::vector<float> shortUv = {0, 0, 1, 0, 1};
    if (c.build == 3) AddTexture(mesh, &shortUv);
    CommandRun run = Run(TangentVectorsCommand, {});
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(std::string(kBanner) + c.message, run.output);
  }
}

// A name that names no model ends the run with the missing-model message
// instead of processing nothing.
TEST_F(TangentTest, NameOfNoModelIsMissingPoints) {
  AddPoints("m", {0, 0, 0, 1, 0, 0, 0, 1, 0});
  MediaObject* mesh = AddMesh("m", {0, 1, 2}, {0, 1, 2});
  CommandRun run = Run(TangentVectorsCommand, {{Word, "name", 1}, {Punctuation, ":", 1}, {String, "x", 1}});
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(std::string(kBanner) + "       Name: x\nPoints data not found\n", run.output);
  EXPECT_EQ(nullptr, mesh->children);
}

TEST_F(TangentTest, CompressionOptionSyntax) {
  AddPoints("x", {});
  struct OptionCase {
    std::vector<TokenSpec> tokens;
    int exitStatus;
    const char* output;
  } cases[] = {
      {{kCompression, kColon, {Word, "medium", 7}}, 1,
       "[7] Unknown compression setting\n       compression takes none, low or high, not medium\n"},
      {{kCompression, kColon, {String, "low", 6}}, 1, "[6] Syntax error\n"},
      {{kCompression, kColon, {LineEnd, "\n", 4}}, 1, "[3] Syntax error\n"},  // the line the LineEnd closes
      {{kCompression, kColon}, 1, "[1] Syntax error\n"},                       // End: the line of the ":"
      {{{Word, "name", 2}, {Word, "x", 3}}, 1, "[3] Syntax error\n"},
      // A bare "compression" examines the next token as an option.
      {{kCompression, {Word, "name", 1}, kColon, {String, "x", 1}}, -1,
       "       Compression enabled\n       Name: x\n"},
      {{kCompression, {LineEnd, "\n", 2}, kCompression, kColon, {Word, "high", 2}}, -1,
       "       Compression enabled\n"},
      {{kCompression, kCompression, {Word, "other", 1}}, -1,
       "       Compression enabled\n       Compression enabled\n[1] Warning: unknown option other ignored\n"},
  };
  for (const OptionCase& c : cases) {
    CommandRun run = Run(TangentVectorsCommand, c.tokens);
    EXPECT_EQ(c.exitStatus, run.exitStatus);
    EXPECT_EQ(std::string(kBanner) + c.output, run.output);
  }
}

}  // namespace
