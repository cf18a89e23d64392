// The normals command on hand-made projects; expected records are worked out
// by hand from the area-weighted rule (net triangle term (Pc - Pa) x (Pb - Pa)).
#include <cmath>
#include <limits>
#include "generator_fixture.h"
#include "normals_command.h"
#include "om_schema.h"

namespace {

const TokenSpec kName{Word, "name", 1};
const TokenSpec kColon{Punctuation, ":", 1};
const TokenSpec kModel{String, "model", 1};
const TokenSpec kCompression{Word, "compression", 1};

class NormalsTest : public GeneratorTest {};

TEST_F(NormalsTest, SingleTriangleAndUnusedVertex) {
  AddPoints("model", {0, 0, 0, 1, 0, 0, 0, 1, 0});
  // Vertex 1 -> P0, vertex 2 -> P1, vertex 0 -> P2; vertex 3 also takes P0 but
  // no triangle uses it, so it does not share vertex 1's normal.
  MediaObject* mesh = AddMesh("model", {2, 0, 1, 0}, {1, 2, 0});
  CommandRun run = Run(NormalsCommand, {kName, kColon, kModel});
  EXPECT_EQ(-1, run.exitStatus);
  EXPECT_EQ("   --- Generate normals\n       Name: model\n", run.output);
  std::vector<MediaObject*> normals = Children(mesh, kTypeNormals);
  ASSERT_EQ(1u, normals.size());
  EXPECT_EQ(nullptr, normals[0]->name);
  EXPECT_EQ(nullptr, normals[0]->owner);
  EXPECT_EQ(FloatBytes({0, 0, -1, 0, 0, -1, 0, 0, -1, 1, 0, 0}), DataOf(normals[0]));
}

TEST_F(NormalsTest, ClosedTetrahedronIsAreaWeighted) {
  // O, X, Y, Z; faces wound so that every face term points outward.
  AddPoints("model", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  MediaObject* mesh = AddMesh("model", {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2});
  ASSERT_EQ(-1, Run(NormalsCommand, {kName, kColon, kModel}).exitStatus);
  // X: (0,0,-1) + (0,-1,0) + (1,1,1) = (1,0,0): the slanted face weighs sqrt 3.
  const float o = -0.577350269189625764509f;  // -1 / sqrt 3
  std::vector<MediaObject*> normals = Children(mesh, kTypeNormals);
  ASSERT_EQ(1u, normals.size());
  EXPECT_EQ(FloatBytes({o, o, o, 1, 0, 0, 0, 1, 0, 0, 0, 1}), DataOf(normals[0]));
}

TEST_F(NormalsTest, CompressedOutputWithDegenerateTriangle) {
  // Triangle 0 faces -z. Triangle 1 runs along the x axis (zero area): vertex
  // 1 keeps -z from triangle 0, vertices 3 and 4 see only a zero sum and get
  // the (1, 0, 0) default. -z packs to (0, 65535), (1, 0, 0) to (16384, 32767).
  AddPoints(nullptr, {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0});
  MediaObject* mesh = AddMesh(nullptr, {0, 1, 2, 3, 4}, {0, 1, 2, 1, 3, 4});
  // "compression" takes no value here: ":" and "low" are skipped.
  CommandRun run = Run(NormalsCommand, {{Word, "COMPRESSION", 1}, kColon, {Word, "low", 1}});
  EXPECT_EQ(-1, run.exitStatus);
  EXPECT_EQ("   --- Generate normals\n       Compression enabled\n", run.output);
  EXPECT_TRUE(Children(mesh, kTypeNormals).empty());
  std::vector<MediaObject*> normals = Children(mesh, kTypeCompressedNormals);
  ASSERT_EQ(1u, normals.size());
  EXPECT_EQ(U16Bytes({0, 65535, 0, 65535, 0, 65535, 16384, 32767, 16384, 32767}), DataOf(normals[0]));
}

// A compression word other than none, low or high is refused, as
// tangentvectors refuses it, before anything is made.
TEST_F(NormalsTest, UnknownCompressionWordIsRefused) {
  AddPoints(nullptr, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  MediaObject* mesh = AddMesh(nullptr, {0, 1, 2}, {0, 1, 2});
  CommandRun run = Run(NormalsCommand, {kCompression, kColon, {Word, "ultra", 4}});
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ("   --- Generate normals\n[4] Unknown compression setting\n"
            "       compression takes none, low or high, not ultra\n",
            run.output);
  EXPECT_EQ(nullptr, mesh->children);
}

TEST_F(NormalsTest, NonFinitePositionsPackWithoutFault) {
  // A NaN point makes the sums NaN; an infinite one gives inf - inf. Both must
  // pack to defined angles: NaN maps to 0 before any integer conversion.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  AddPoints(nullptr, {nan, 0, 0, 1, 0, 0, 0, 1, 0, inf, inf, 0, 0, 0, 1});
  MediaObject* mesh = AddMesh(nullptr, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 1});
  ASSERT_EQ(-1, Run(NormalsCommand, {kCompression}).exitStatus);
  std::vector<MediaObject*> normals = Children(mesh, kTypeCompressedNormals);
  ASSERT_EQ(1u, normals.size());
  const std::vector<uint8_t> bytes = DataOf(normals[0]);
  ASSERT_EQ(20u, bytes.size());
  // Vertex 0 only sees the NaN triangle: both angles 0.
  EXPECT_EQ(U16Bytes({0, 0}), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
}

TEST_F(NormalsTest, SelectsMeshesByOwner) {
  AddPoints("a", {0, 0, 0, 1, 0, 0, 0, 1, 0});
  AddPoints("b", {0, 0, 0, 0, 1, 0, 1, 0, 0});  // same triangle mirrored: faces +z
  MediaObject* meshA = AddMesh("a", {0, 1, 2}, {0, 1, 2});
  MediaObject* meshB = AddMesh("b", {0, 1, 2}, {0, 1, 2});
  MediaObject* meshNone = AddMesh(nullptr, {0, 1, 2}, {0, 1, 2});

  ASSERT_EQ(-1, Run(NormalsCommand, {kName, kColon, {String, "b", 1}}).exitStatus);
  EXPECT_TRUE(Children(meshA, kTypeNormals).empty());
  EXPECT_TRUE(Children(meshNone, kTypeNormals).empty());
  ASSERT_EQ(1u, Children(meshB, kTypeNormals).size());
  EXPECT_EQ(FloatBytes({0, 0, 1, 0, 0, 1, 0, 0, 1}), DataOf(Children(meshB, kTypeNormals)[0]));

  // A name that names no model ends the run with the missing-model message,
  // whether it was never interned or names something that is no point set.
  for (const char* name : {"unknown", kType3DPoints}) {
    CommandRun run = Run(NormalsCommand, {kName, kColon, {String, name, 1}});
    EXPECT_EQ(1, run.exitStatus) << name;
    EXPECT_EQ(std::string("   --- Generate normals\n       Name: ") + name + "\nPoints data not found\n", run.output);
  }
  EXPECT_TRUE(Children(meshA, kTypeNormals).empty());
  EXPECT_TRUE(Children(meshNone, kTypeNormals).empty());

  // Without a name every mesh is processed against the first points; a second
  // run adds a second object rather than replacing the first.
  ASSERT_EQ(-1, Run(NormalsCommand, {}).exitStatus);
  EXPECT_EQ(1u, Children(meshA, kTypeNormals).size());
  EXPECT_EQ(2u, Children(meshB, kTypeNormals).size());
  EXPECT_EQ(FloatBytes({0, 0, -1, 0, 0, -1, 0, 0, -1}), DataOf(Children(meshB, kTypeNormals)[1]));
  ASSERT_EQ(1u, Children(meshNone, kTypeNormals).size());
  EXPECT_EQ(FloatBytes({0, 0, -1, 0, 0, -1, 0, 0, -1}), DataOf(Children(meshNone, kTypeNormals)[0]));
}

TEST_F(NormalsTest, EmptyMeshGetsEmptyObject) {
  AddPoints(nullptr, {});
  MediaObject* mesh = AddMesh(nullptr, {}, {});
  ASSERT_EQ(-1, Run(NormalsCommand, {}).exitStatus);
  ASSERT_EQ(1u, Children(mesh, kTypeNormals).size());
  EXPECT_EQ(0u, Children(mesh, kTypeNormals)[0]->data.size);
}

struct FailureCase {
  const char* label;
  std::vector<float> points;  // empty vector with addPoints false: no 3DPoints
  bool addPoints;
  int32_t vertexCount;
  int32_t triangleCount;
  std::vector<int32_t> meshValues;
  const char* message;
};

TEST_F(NormalsTest, RejectsBadProjects) {
  const FailureCase cases[] = {
      {"no points", {}, false, 0, 0, {}, "Points data not found\n"},
      {"point index = N", {0, 0, 0}, true, 1, 0, {1}, "Normal generation failed\n"},
      {"negative point index", {0, 0, 0}, true, 1, 0, {-1}, "Normal generation failed\n"},
      {"corner index = V", {0, 0, 0}, true, 1, 1, {0, 0, 0, 1}, "Normal generation failed\n"},
      {"vertex count past data", {0, 0, 0}, true, 2, 0, {0}, "Read overflow\n"},
      {"negative vertex count", {0, 0, 0}, true, -1, 0, {0}, "Read overflow\n"},
      {"triangle count past data", {0, 0, 0}, true, 1, 0x55555556, {0}, "Read overflow\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    ReleaseAllProjects();
    project_ = StartProject();
    if (c.addPoints) AddPoints(nullptr, c.points);
    AddMeshWithCounts(nullptr, c.vertexCount, c.triangleCount, c.meshValues);
    CommandRun run = Run(NormalsCommand, {});
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(std::string("   --- Generate normals\n") + c.message, run.output);
  }
}

TEST_F(NormalsTest, PointCountPastDataIsReadOverflow) {
  MediaObject* points = host_->CreateResource(host_->InternString(kType3DPoints));
  host_->WriteInt32(&points->data, 0x40000000);  // 12 GiB of points claimed, none there
  CommandRun run = Run(NormalsCommand, {});
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ("   --- Generate normals\nRead overflow\n", run.output);
}

TEST_F(NormalsTest, NameOptionSyntax) {
  AddPoints("y", {});
  struct SyntaxCase {
    std::vector<TokenSpec> tokens;
    const char* output;
  } cases[] = {
      {{{Word, "name", 3}, {String, "model", 4}}, "[4] Syntax error\n"},
      {{{Word, "Name", 3}, {Punctuation, ":", 3}, {Word, "model", 5}}, "[5] Syntax error\n"},
      // A LineEnd carries the next line's number and End carries 0; the
      // message names the line the statement stands on.
      {{{Word, "name", 2}, {LineEnd, "\n", 3}}, "[2] Syntax error\n"},
      {{{Word, "nAmE", 2}}, "[2] Syntax error\n"},
  };
  for (const SyntaxCase& c : cases) {
    CommandRun run = Run(NormalsCommand, c.tokens);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(std::string("   --- Generate normals\n") + c.output, run.output);
  }
  // Unknown words are warned about and skipped (other tokens silently), the
  // last name wins, a level after "compression :" is passed over, and nothing
  // after the line end is read.
  CommandRun run = Run(NormalsCommand, {{Word, "smooth", 1}, {Integer, "5", 1}, kName, kColon, {String, "x", 1},
                                        {Word, "compression", 1}, kColon, {Word, "HIGH", 1}, kName, kColon,
                                        {String, "y", 1}, {LineEnd, "\n", 2}, {Word, "name", 2}});
  EXPECT_EQ(-1, run.exitStatus);
  EXPECT_EQ("   --- Generate normals\n[1] Warning: unknown option smooth ignored\n       Name: x\n"
            "       Compression enabled\n       Name: y\n",
            run.output);
}

}  // namespace
