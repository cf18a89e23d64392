// The importpsa plug-in loaded by omedia from a script.
#include <gtest/gtest.h>

#include "files.h"
#include "process.h"
#include "psa_file_builder.h"

namespace {

PsaFileBuilder OneBoneIdle() {
  PsaFileBuilder file;
  file.bones = {"root"};
  TestAnimation idle;
  idle.name = "idle";
  idle.frameCount = 2;
  idle.keys = {Key(0, 0, 0), Key(0, 0, 1)};
  file.animations = {idle};
  return file;
}

TEST(ImportPsaProcess, ScriptWritesTheAnimationIntoTheContainer) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("anims.psa"), OneBoneIdle().Build()));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"),
                            "project \"out.omdl\"\nimportpsa \"anims.psa\" compression : low isolate : \"a\" : \"b\" : "
                            "\"c\"\nfinish\n"));
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("   --- Import PSA\n       Input: anims.psa\n       Compression set to low\n"
                            "       Isolate: 3 names\n"),
            std::string::npos)
      << run.output;
  Bytes container;
  ASSERT_TRUE(ReadFileBytes(dir.File("out.omdl"), &container));
  std::string text(container.begin(), container.end());
  EXPECT_EQ(text.substr(0, 8), "OXPMedia");
  EXPECT_NE(text.find("AX3FrameAnimation"), std::string::npos);
  EXPECT_NE(text.find("idle"), std::string::npos);
}

TEST(ImportPsaProcess, FailedReadEndsTheRunWithoutOutput) {
  ScratchDir dir;
  PsaFileBuilder file = OneBoneIdle();
  file.animations[0].frameCount = -1;
  ASSERT_TRUE(WriteFileBytes(dir.File("anims.psa"), file.Build()));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"), "project \"out.omdl\"\nimportpsa \"anims.psa\"\nfinish\n"));
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("PSA parse failed: 133\n"), std::string::npos) << run.output;
  EXPECT_FALSE(FileExists(dir.File("out.omdl")));
}

TEST(ImportPsaProcess, UnknownCompressionSettingNamesItsLine) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("anims.psa"), OneBoneIdle().Build()));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"),
                            "project \"out.omdl\"\n\nimportpsa \"anims.psa\" compression : fast\nfinish\n"));
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("[3] Unknown compression setting\n"), std::string::npos) << run.output;
  EXPECT_FALSE(FileExists(dir.File("out.omdl")));
}

}  // namespace
