// The importbinary plug-in loaded by omedia: the container it leads to, and a
// failing description that ends the run without writing anything.
#include <gtest/gtest.h>

#include "description_bytes.h"
#include "files.h"
#include "process.h"

namespace {

TEST(ImportBinaryProcess, OneSmallResourceGivesThe115ByteContainer) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("res.bin"), Cat({Obj("Abc"), Code(8), U32(4), Bytes{0xDE, 0xAD, 0xBE, 0xEF}})));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"), "project \"out.omdl\"\nimportbinary \"res.bin\"\nfinish\n"));
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("   --- Import binary resource\n       Input: res.bin\n"), std::string::npos);

  // Strings "TableOfContents", "Hints", "Abc": S = 23, N = 3. The table of
  // contents (one entry) starts at 67, the resource record at 99.
  ByteBuilder expected(true);
  expected.Text("OXPMedia").U32(1).U32(23).U32(3).Text("TableOfContentsHintsAbc");
  expected.U32(15).U32(0).U32(5).U32(15).U32(3).U32(20);
  expected.U32(0).U32(20).U32(0).U32(1).U32(0).U32(0).U32(2).U32(99);
  expected.U32(2).U32(4).U32(0).U32(0xDEADBEEF);
  ASSERT_EQ(expected.size(), 115u);
  Bytes written;
  ASSERT_TRUE(ReadFileBytes(dir.File("out.omdl"), &written));
  EXPECT_EQ(written, expected.bytes());
}

TEST(ImportBinaryProcess, MalformedDescriptionEndsTheRunWithoutOutput) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("bad.bin"), Cat({Obj("T"), Code(3), NoStr()})));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"), "project \"out.omdl\"\nimportbinary \"bad.bin\"\nfinish\n"));
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("       Input: bad.bin\nBinary file formatted incorrectly\n"), std::string::npos)
      << run.output;
  EXPECT_FALSE(FileExists(dir.File("out.omdl")));
}

}  // namespace
