// The shipped example's container with one count or length changed in each
// kind of record: omrf2dpm and omdump both name the file, the byte, the
// record and the reason on the detail line after their first line. The
// positions come from the tests' own container reader, the figures from the
// example's layout (record data sizes as omdump lists them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "container_reader.h"
#include "files.h"
#include "process.h"

namespace {

// Compiles the shipped example in dir: dir/example.omdl.
void CompileExample(const ScratchDir& dir) {
  const ProcessResult made = RunProgram({BuiltProgram("om_make_example"), dir.path()});
  ASSERT_EQ(made.status, 0) << made.output;
  Bytes script;
  ASSERT_TRUE(ReadFileBytes(std::string(OM_SOURCE_DIR) + "/examples/example.oms", &script));
  ASSERT_TRUE(WriteFileBytes(dir.File("example.oms"), script));
  const ProcessResult compiled = RunProgram({BuiltProgram("omedia"), "example.oms"}, dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.output;
}

void PutU32(Bytes* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

const ContainerRecord& Resource(const ContainerView& view, const std::string& type, size_t nth = 0) {
  for (const ContainerRecord& record : view.resources)
    if (record.type == type && nth-- == 0) return record;
  ADD_FAILURE() << "no " << type;
  static const ContainerRecord none;
  return none;
}

TEST(DamagedExample, EachProgramNamesTheByteTheRecordAndTheReason) {
  ScratchDir dir;
  CompileExample(dir);
  Bytes example;
  ASSERT_TRUE(ReadFileBytes(dir.File("example.omdl"), &example));
  ContainerView view;
  std::string error;
  ASSERT_TRUE(ReadContainer(example, &view, &error)) << error;
  const uint32_t skeleton = Resource(view, "AX3Skeleton").position;
  const uint32_t points = Resource(view, "3DPoints").position;
  ASSERT_EQ(Resource(view, "3DPoints").children.size(), 1u);
  const uint32_t deform = Resource(view, "3DPoints").children[0].position;
  const ContainerRecord& firstMesh = Resource(view, "TriangleMesh");
  const uint32_t mesh = firstMesh.position;
  // The first mesh holds its Texture (with TextureCoordinates inside) and then its Normals.
  ASSERT_EQ(firstMesh.children.size(), 2u);
  ASSERT_EQ(firstMesh.children[0].children.size(), 1u);
  const ContainerRecord& coordinates = firstMesh.children[0].children[0];
  const ContainerRecord& normals = firstMesh.children[1];
  ASSERT_EQ(coordinates.type, "TextureCoordinates");
  ASSERT_EQ(normals.type, "Normals");
  const uint32_t sway = Resource(view, "AX3FrameAnimation").position;
  const uint32_t table = view.tableOfContentsPosition;
  std::filesystem::create_directories(dir.File("damaged"));
  auto at = [](uint32_t offset) { return "example.omdl: byte " + std::to_string(offset) + ": "; };

  const std::string skeletonFails = "Could not load skeleton from input file";
  const std::string meshFails = "Could not load mesh group from input file";
  const std::string animationFails = "Could not load animations from animation pack";
  const std::string malformed = "Asset data was malformed";
  const std::string overflow = "Read overflowed past end of file";
  const std::string badLayout = "1 record(s) whose data does not fit their layout";
  struct Case {
    const char* what;
    size_t offset;  // the word changed
    uint32_t value;
    std::string converterLine;  // omrf2dpm's first line
    std::string dumpLine;       // omdump's, after "omdump: example.omdl: "
    std::string detail;         // both programs' detail line
  };
  const Case cases[] = {
      // The first string "TableOfContents" (15 characters) moved past the 241 of the pool.
      {"string table offset", view.stringTablePosition + 4, 9999, skeletonFails, malformed,
       at(view.stringTablePosition) +
           "string table: string 0: length 15 at offset 9999 runs past the 241 characters of the pool"},
      // The table of contents holds 7 entries in 116 bytes.
      {"table of contents count", table + 12, 1000, meshFails, overflow,
       at(table + 12) + "TableOfContents: 1000 entries of 16 bytes run past the end of the record (116 bytes)"},
      {"record data length", skeleton + 4, 0x7FFFFFFF, skeletonFails, malformed,
       at(skeleton + 4) + "AX3Skeleton example: data length 2147483647 runs past the " +
           std::to_string(example.size() - skeleton - 12) + " bytes that follow the header"},
      {"bone count", skeleton + 12, 1000, skeletonFails, badLayout,
       at(skeleton + 12) + "AX3Skeleton example: 1000 bones of 36 bytes run past the end of the record (148 bytes)"},
      {"point count", points + 12, 5000, meshFails, badLayout,
       at(points + 12) + "3DPoints example: 5000 points of 12 bytes run past the end of the record (148 bytes)"},
      // After the skeleton name and the binding count.
      {"binding count", deform + 16, 1000, meshFails, badLayout,
       at(deform + 16) + "AX3SkeletalDeform: 1000 bindings of 4 bytes run past the end of the record (140 bytes)"},
      // After the points name; 100 vertices of 4 bytes in 264 bytes of data.
      {"vertex count", mesh + 16, 100, meshFails, badLayout,
       at(mesh + 16) + "TriangleMesh: 100 vertices of 4 bytes run past the end of the record (264 bytes)"},
      // 15 coordinates of 8 bytes and 15 normals of 12 bytes.
      {"texture coordinates data length", coordinates.position + 4, 0x7FFFFFFF, meshFails, malformed,
       at(coordinates.position + 4) +
           "TextureCoordinates: data length 2147483647 runs past the 120 bytes that follow the header"},
      {"normals data length", normals.position + 4, 0x7FFFFFFF, meshFails, malformed,
       at(normals.position + 4) + "Normals: data length 2147483647 runs past the 180 bytes that follow the header"},
      // After the skeleton name and the frame count.
      {"track count", sway + 20, 100, animationFails, badLayout,
       at(sway + 20) + "AX3FrameAnimation sway: 100 tracks of 36 bytes run past the end of the record (352 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = example;
    PutU32(&damaged, c.offset, c.value);
    ASSERT_TRUE(WriteFileBytes(dir.File("damaged/example.omdl"), damaged));
    const std::string damagedDir = dir.File("damaged");

    const ProcessResult converted =
        RunProgram({BuiltProgram("omrf2dpm"), "example.omdl", "example.dpm"}, damagedDir);
    EXPECT_EQ(converted.status, 255);
    EXPECT_EQ(converted.output, c.converterLine + "\n       " + c.detail + "\n");

    // omdump shows what it could read first; its message comes last.
    const ProcessResult dumped = RunProgram({BuiltProgram("omdump"), "example.omdl"}, damagedDir);
    EXPECT_EQ(dumped.status, 1);
    const std::string message = "omdump: example.omdl: " + c.dumpLine + "\n       " + c.detail + "\n";
    ASSERT_GE(dumped.output.size(), message.size()) << dumped.output;
    EXPECT_EQ(dumped.output.substr(dumped.output.size() - message.size()), message) << dumped.output;
  }
}

// A container broken in its records is shown up to the break: the head, the
// table of contents and every record before it, then where reading stopped.
TEST(DamagedExample, OmdumpShowsWhatItReadBeforeTheBreak) {
  ScratchDir dir;
  CompileExample(dir);
  Bytes example;
  ASSERT_TRUE(ReadFileBytes(dir.File("example.omdl"), &example));
  ContainerView view;
  std::string error;
  ASSERT_TRUE(ReadContainer(example, &view, &error)) << error;
  const uint32_t points = Resource(view, "3DPoints").position;
  PutU32(&example, points + 4, 0x7FFFFFFF);
  ASSERT_TRUE(WriteFileBytes(dir.File("example.omdl"), example));
  const ProcessResult dumped = RunProgram({BuiltProgram("omdump"), "example.omdl"}, dir.path());
  EXPECT_EQ(dumped.status, 1);
  const std::string detail = "byte " + std::to_string(points + 4) +
                             ": 3DPoints example: data length 2147483647 runs past the " +
                             std::to_string(example.size() - points - 12) + " bytes that follow the header";
  // The skeleton before the break is summarised; the records after it are not shown.
  EXPECT_NE(dumped.output.find("  AX3Skeleton name \"example\" owner \"example\" at "), std::string::npos)
      << dumped.output;
  EXPECT_NE(dumped.output.find("type TriangleMesh at " + std::to_string(Resource(view, "TriangleMesh").position) +
                               " (not read)\n"),
            std::string::npos)
      << dumped.output;
  EXPECT_EQ(dumped.output.find("  TriangleMesh "), std::string::npos) << dumped.output;
  const std::string ending = "\nReading stopped: Asset data was malformed: " + detail +
                             "\nomdump: example.omdl: Asset data was malformed\n       example.omdl: " + detail +
                             "\n";
  ASSERT_GE(dumped.output.size(), ending.size());
  EXPECT_EQ(dumped.output.substr(dumped.output.size() - ending.size()), ending) << dumped.output;
}

}  // namespace
