// Both generators through the real omedia after a PSK import: a quad of two
// triangles in the z = 0 plane, wedges 0-3 on points 0-3 with uv (0,0),
// (1,0), (1,1), (0,1). The import keeps wedge order and corner order, so the
// net triangle term (P2 - P0) x (P1 - P0) = (0, 0, -2) gives every vertex the
// normal -z; the coordinates give tangent +x and bitangent +y, a left-handed
// frame against -z.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "container_reader.h"
#include "files.h"
#include "generator_fixture.h"
#include "om_schema.h"
#include "process.h"
#include "actorx_writer.h"

using om::actorx::PskFile;
using om::actorx::WritePskFile;

namespace {

PskFile QuadModel() {
  PskFile file;
  file.points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  file.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 0, 1, 0}};
  file.faces = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  file.materials = {"skin"};
  file.bones = {{"root", 0, {0, 0, 0, 1}, {0, 0, 0}}};
  for (uint32_t p = 0; p < 4; ++p) file.weights.push_back({1.0f, p, 0});
  return file;
}

struct PipelineRun {
  ProcessResult process;
  bool written = false;
  std::vector<ContainerRecord> records;  // the top-level resources
};

PipelineRun RunPipeline(const std::string& generatorLines) {
  ScratchDir dir;
  PipelineRun run;
  EXPECT_TRUE(WritePskFile(dir.File("model.psk"), QuadModel()));
  EXPECT_TRUE(WriteFileText(dir.File("model.oms"), "project \"out.omdl\"\nimportpsk \"model.psk\" name : \"model\"\n" +
                                                       generatorLines + "finish\n"));
  run.process = RunProgram({BuiltProgram("omedia"), "model.oms"}, dir.path());
  Bytes bytes;
  run.written = ReadFileBytes(dir.File("out.omdl"), &bytes);
  if (run.written) {
    ContainerView view;
    std::string error;
    EXPECT_TRUE(ReadContainer(bytes, &view, &error)) << error;
    run.records = view.resources;
  }
  return run;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& record, int times) {
  std::vector<uint8_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), record.begin(), record.end());
  return out;
}

TEST(GeneratorsProcess, PlainNormalsAndFrames) {
  PipelineRun run = RunPipeline("normals name : \"model\"\ntangentvectors name : \"model\"\n");
  EXPECT_EQ(0, run.process.status) << run.process.output;
  EXPECT_NE(std::string::npos, run.process.output.find("   --- Generate normals\n       Name: model\n"
                                                       "   --- Generate tangent vectors\n       Name: model\n"));
  const ContainerRecord* mesh = FirstOfType(run.records, kTypeTriangleMesh);
  ASSERT_NE(nullptr, mesh);
  const ContainerRecord* normals = FirstOfType(mesh->children, kTypeNormals);
  ASSERT_NE(nullptr, normals);
  EXPECT_EQ(Repeat(FloatBytes({0, 0, -1}), 4), normals->data);
  const ContainerRecord* texture = FirstOfType(mesh->children, kTypeTexture);
  ASSERT_NE(nullptr, texture);
  const ContainerRecord* frames = FirstOfType(texture->children, kTypeTangentVectors);
  ASSERT_NE(nullptr, frames);
  EXPECT_EQ(Repeat(FloatBytes({1, 0, 0, 0, 1, 0}), 4), frames->data);
}

TEST(GeneratorsProcess, CompressedNormalsAndHighFrames) {
  PipelineRun run = RunPipeline("normals name : \"model\" compression\ntangentvectors name : \"model\" compression : high\n");
  EXPECT_EQ(0, run.process.status) << run.process.output;
  const ContainerRecord* mesh = FirstOfType(run.records, kTypeTriangleMesh);
  ASSERT_NE(nullptr, mesh);
  const ContainerRecord* normals = FirstOfType(mesh->children, kTypeCompressedNormals);
  ASSERT_NE(nullptr, normals);
  EXPECT_EQ(Repeat(U16Bytes({0, 65535}), 4), normals->data);
  const ContainerRecord* texture = FirstOfType(mesh->children, kTypeTexture);
  ASSERT_NE(nullptr, texture);
  const ContainerRecord* frames = FirstOfType(texture->children, kTypeHighCompressedTangentVectors);
  ASSERT_NE(nullptr, frames);
  // Tangent +x against the plane of (0, 65535): a = (1, 0, 0), so the angle
  // is atan2(1, 0) + pi, code 24576, plus bit 15 for the left-handed frame.
  EXPECT_EQ(Repeat(U16Bytes({0x8000 | 24576}), 4), frames->data);
}

TEST(GeneratorsProcess, FailuresWriteNothing) {
  struct FailureCase {
    std::string lines;
    std::string message;
  } cases[] = {
      {"tangentvectors\n", "   --- Generate tangent vectors\nTangent vector generation failed\n"},
      // Both generators refuse a compression word they do not know alike.
      {"normals\ntangentvectors compression : medium\n",
       "   --- Generate tangent vectors\n[4] Unknown compression setting\n"
       "       compression takes none, low or high, not medium\n"},
      {"normals compression : ultra\n",
       "   --- Generate normals\n[3] Unknown compression setting\n       compression takes none, low or high, not ultra\n"},
      {"normals name : \"model\" COMPRESSION : Ultra\n",
       "       Name: model\n[3] Unknown compression setting\n       compression takes none, low or high, not Ultra\n"},
      {"normals name model\n", "   --- Generate normals\n[3] Syntax error\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.lines);
    PipelineRun run = RunPipeline(c.lines);
    EXPECT_EQ(1, run.process.status);
    EXPECT_FALSE(run.written);
    const std::string& out = run.process.output;
    ASSERT_GE(out.size(), c.message.size()) << out;
    EXPECT_EQ(c.message, out.substr(out.size() - c.message.size()));
  }
}

}  // namespace
