// om_make_example as a process: the files it writes, its help and version,
// its command-line mistakes, and the reasons it gives when it cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "actorx_writer.h"
#include "example_animations.h"
#include "example_model.h"
#include "files.h"
#include "process.h"

namespace {

ProcessResult MakeExample(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), BuiltProgram("om_make_example"));
  return RunProgram(args, dir.path());
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder is made when missing, with its parents, and holds both files.
TEST(MakeExampleProcessTest, WritesBothFilesIntoANewFolder) {
  ScratchDir dir;
  const ProcessResult run = MakeExample(dir, {"art/example"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "Wrote art/example/example.psk\nWrote art/example/example.psa\n");
  Bytes psk, psa;
  ASSERT_TRUE(ReadFileBytes(dir.File("art/example/example.psk"), &psk));
  ASSERT_TRUE(ReadFileBytes(dir.File("art/example/example.psa"), &psa));
  EXPECT_EQ(psk, om::actorx::PskFileBytes(ExampleModel()));
  EXPECT_EQ(psa, om::actorx::PsaFileBytes(ExampleAnimations(ExampleModel())));
}

TEST(MakeExampleProcessTest, HelpVersionAndCommandLineMistakes) {
  ScratchDir dir;
  const std::string usage = "Usage: om_make_example <output folder>\n";
  const ProcessResult help = MakeExample(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind(usage + "Writes the artist files", 0), 0u) << help.output;
  const ProcessResult version = MakeExample(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "om_make_example 1.0\n");
  const struct {
    std::vector<std::string> args;
    std::string output;
  } mistakes[] = {
      {{}, "om_make_example: no output folder given\n" + usage},
      {{"-x"}, "om_make_example: unknown option -x\n" + usage},
      {{"a", "b"}, "om_make_example: more than one output folder given: b\n" + usage},
  };
  for (const auto& c : mistakes) {
    const ProcessResult run = MakeExample(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, c.output);
  }
  // Mistakes go to standard error: standard output stays empty.
  const ProcessResult quiet =
      RunProgram({"/bin/sh", "-c", "\"$0\" 2>/dev/null; echo \"status $?\"", BuiltProgram("om_make_example")}, dir.path());
  EXPECT_EQ(quiet.output, "status 2\n");
  EXPECT_FALSE(FileExists(dir.File("--help/example.psk")));
}

// A folder that cannot be made or written gives the system's reason; the
// files that were there stay, and no folder made for the run is left.
TEST(MakeExampleProcessTest, ReasonsWhenItCannotWrite) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("plain"), Bytes{1}));
  const std::string tooLong(300, 'n');
  const struct {
    std::string folder;
    std::string output;
  } cases[] = {
      {"plain", "om_make_example: could not write plain/example.psk: could not create the folder plain: plain is not "
                "a folder\n"},
      {"plain/sub", "om_make_example: could not write plain/sub/example.psk: could not create the folder plain/sub: "
                    "plain is not a folder\n"},
      {"fresh/" + tooLong, "om_make_example: could not write fresh/" + tooLong +
                               "/example.psk: could not create the folder fresh/" + tooLong + ": File name too long\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = MakeExample(dir, {c.folder});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
  }
  EXPECT_FALSE(IsFolder(dir.File("fresh")));
  Bytes plain;
  ASSERT_TRUE(ReadFileBytes(dir.File("plain"), &plain));
  EXPECT_EQ(plain, Bytes{1});

  // example.psa is a folder: neither file is replaced.
  ASSERT_EQ(mkdir(dir.File("kept").c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileBytes(dir.File("kept/example.psk"), Bytes{7}));
  ASSERT_EQ(mkdir(dir.File("kept/example.psa").c_str(), 0777), 0);
  const ProcessResult blocked = MakeExample(dir, {"kept"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.output.rfind("om_make_example: could not write kept/example.psa: ", 0), 0u) << blocked.output;
  Bytes psk;
  ASSERT_TRUE(ReadFileBytes(dir.File("kept/example.psk"), &psk));
  EXPECT_EQ(psk, Bytes{7});
}

}  // namespace
