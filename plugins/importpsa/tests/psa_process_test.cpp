// The importpsa plug-in loaded by omedia from a script.
#include <gtest/gtest.h>

#include "actorx_writer.h"
#include "files.h"
#include "process.h"
#include "psa_file_builder.h"

namespace {

// A valid PSA file of one bone and one two-frame animation, hence two keys, one per frame; the
// tests change one field of it to make a read fail.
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
  // The script's second line is the importpsa command with its options; the check below expects
  // their echoes, in order, right after the banner.
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"),
                            "project \"out.omdl\"\nimportpsa \"anims.psa\" compression : low isolate : \"a\" : \"b\" : "
                            "\"c\"\nfinish\n"));
  // omedia runs in the scratch directory, so the relative names in the script resolve there.
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("   --- Import PSA\n       Input: anims.psa\n       Compression set to low\n"
                            "       Isolate: 3 names\n"),
            std::string::npos)
      << run.output;
  Bytes container;
  ASSERT_TRUE(ReadFileBytes(dir.File("out.omdl"), &container));
  // The container is searched as text: it opens with the eight-byte OXPMedia tag and holds the
  // AX3FrameAnimation kind and the animation name.
  std::string text(container.begin(), container.end());
  EXPECT_EQ(text.substr(0, 8), "OXPMedia");
  EXPECT_NE(text.find("AX3FrameAnimation"), std::string::npos);
  EXPECT_NE(text.find("idle"), std::string::npos);
}

TEST(ImportPsaProcess, FailedReadEndsTheRunWithoutOutput) {
  ScratchDir dir;
  PsaFileBuilder file = OneBoneIdle();
  // A frame count of -1 is refused with the same code 133 the reader test expects, which ends
  // omedia with status 1 before out.omdl is written.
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

// What the import prints after its banner, as the user sees it: warnings
// first, then a refusal's message with its detail line.
TEST(ImportPsaProcess, WarningsAndRefusalsSayWhereAndWhy) {
  // change edits the builder before it is written; printed is everything after the banner, cut
  // before finished when the run succeeds.
  struct Case {
    const char* what;
    void (*change)(PsaFileBuilder*);
    int status;
    std::string printed;
  };
  const Case cases[] = {
      {"a damaged bone chunk id", [](PsaFileBuilder* f) { f->boneId = "BONENAMEX"; }, 1,
       "[2] Warning: anims.psa: chunk 2 BONENAMEX with 1 record skipped: unknown chunk\n"
       "PSA parse failed: 103\n"
       "       anims.psa: chunk 3 is ANIMINFO, expected BONENAMES\n"},
      {"a key chunk cut short", [](PsaFileBuilder* f) { f->animations[0].keys.pop_back(); }, 1,
       "PSA load failed\n"
       "       anims.psa: chunk 4 ANIMKEYS needs 64 bytes of records, but the file ends 32 bytes after its header\n"},
      {"a plain file prints nothing more", [](PsaFileBuilder*) {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory per case, so one case's out.omdl cannot affect the next.
    ScratchDir dir;
    PsaFileBuilder file = OneBoneIdle();
    c.change(&file);
    ASSERT_TRUE(WriteFileBytes(dir.File("anims.psa"), file.Build()));
    ASSERT_TRUE(WriteFileText(dir.File("build.oms"), "project \"out.omdl\"\nimportpsa \"anims.psa\"\nfinish\n"));
    ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    const std::string banner = "   --- Import PSA\n       Input: anims.psa\n";
    size_t at = run.output.find(banner);
    ASSERT_NE(at, std::string::npos) << run.output;
    std::string printed = run.output.substr(at + banner.size());
    // On success the output goes on to finished, and cutting there leaves only the import's own
    // lines, none for a plain file.
    if (c.status == 0) printed = printed.substr(0, printed.find("finished\n"));
    EXPECT_EQ(printed, c.printed);
  }
}

// Scale keys other than 1 are ignored with one warning naming the first.
TEST(ImportPsaProcess, ScaleKeysAreIgnoredWithAWarning) {
  namespace ax = om::actorx;
  // Built with the ActorX writer, whose PsaFile carries scaleKeys written as chunk 5 after the
  // keys.
  ax::PsaFile file;
  file.bones = {"root"};
  file.animations = {{"idle", 30.0f, 2, {{{0, 0, 0}, {0, 0, 0, 1}}, {{0, 0, 1}, {0, 0, 0, 1}}}}};
  // Records 1 and 2 both differ from 1, yet the warning names only record 1, the first, and the
  // import still finishes with status 0.
  file.scaleKeys = {{{1, 1, 1}}, {{1, 1, 2}}, {{0.5f, 1, 1}}};
  ScratchDir dir;
  ASSERT_TRUE(ax::WritePsaFile(dir.File("anims.psa"), file));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"), "project \"out.omdl\"\n\nimportpsa \"anims.psa\"\nfinish\n"));
  ProcessResult run = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("   --- Import PSA\n       Input: anims.psa\n"
                            "[3] Warning: anims.psa: chunk 5 SCALEKEYS record 1: scale keys other than 1 are ignored\n"
                            "finished\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
