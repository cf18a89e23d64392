// omedia run as a program: every row of the failure table, the statement
// rules, and containers built through test plug-ins checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "expected_containers.h"
#include "omedia_run.h"

namespace {

// The folder omedia searches for its plug-ins.
std::string PluginFolder() {
  const std::string program = BuiltProgram("omedia");
  // Keeps everything up to and including the last slash of the built program's path and appends
  // plugins/, so /x/bin/omedia gives /x/bin/plugins/. With no slash, rfind returns npos, npos + 1
  // wraps to 0, and the result is just plugins/.
  return program.substr(0, program.rfind('/') + 1) + "plugins/";
}

// The detail line under a relative input path that is not there: the folder
// it was looked up in, omedia's working directory.
std::string ReadFrom(const ScratchDir& dir) {
  // The folder is made canonical, so the expected text holds the resolved path even when the
  // scratch directory is reached through a symbolic link. The seven-space indent matches every
  // detail line omedia prints under a message.
  return "       relative paths are read from " + std::filesystem::canonical(dir.path()).string() + "\n";
}

// Each test gets its own ScratchDir in dir. Script and Output both work inside it, so every
// relative path in a script and every container it names resolves there.
class Omedia : public testing::Test {
 protected:
  // Writes the script into the scratch directory and runs omedia there.
  OmediaRun Script(const std::string& text) {
    // EXPECT rather than ASSERT: googletest's fatal assertions need a function returning void, and
    // this one returns the run.
    EXPECT_TRUE(WriteFileText(dir.File("script.oms"), text));
    // The script is passed by its relative name with dir as the working directory. Messages
    // therefore name script.oms as written, and relative paths inside the script are read from
    // dir.
    return RunOmedia({BuiltProgram("omedia"), "script.oms"}, dir.path());
  }
  Bytes Output(const std::string& name) {
    Bytes bytes;
    // A missing or unreadable container leaves bytes empty and records a failure naming the file,
    // so the comparison that follows fails too.
    EXPECT_TRUE(ReadFileBytes(dir.File(name), &bytes)) << name;
    return bytes;
  }
  ScratchDir dir;
};

TEST_F(Omedia, BannerThenProjectMessages) {
  const OmediaRun run = Script("project \"a.omdl\"\nfinish\n");
  EXPECT_EQ(run.status, 0);
  // The build line must hold a three-letter month, a day padded with a space or a digit, a
  // four-digit year, two spaces and a hh:mm:ss time. The banner then ends in a blank line, which
  // is where RunOmedia splits it from the body.
  EXPECT_TRUE(std::regex_match(run.banner, std::regex("Orlume Media Compiler[^\n]*\n"
                                                      "    Build [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}  "
                                                      "[0-9]{2}:[0-9]{2}:[0-9]{2}\n\n")))
      << run.banner;
  // A project prints its file name when it starts; finish prints finished and a blank line.
  EXPECT_EQ(run.body, "a.omdl\nfinished\n\n");
  EXPECT_EQ(Output("a.omdl"), EmptyProjectContainer());
}

// One row of the failure table: name labels the SCOPED_TRACE, and body is the exact output
// expected after the banner.
struct FailureCase {
  const char* name;
  std::string script;
  std::string body;
};

TEST_F(Omedia, FailureTable) {
  // The detail lines that say what the script should have held.
  const std::string noStatement =
      "       the script holds no statement: it is empty or holds only blanks and /* */ comments\n";
  const std::string overLimit =
      "       a word or string is longer than 512 characters, or the script holds too many tokens\n";
  const std::string statementStart = "       expected project, finish or a command at the start of a statement\n";
  const std::string containerName = "       expected the container's file name in double quotes\n";
  const std::string inputName = "       expected the input file's name in double quotes\n";
  // Bracketed numbers are script lines, so the mistake in "\n\nproject 5" is reported as [3]. A
  // row's body starts with the container name only once a project statement was read. Errors found
  // before any statement is parsed use the Error: 0:0 and 0:1 forms instead.
  const FailureCase cases[] = {
      {"empty script", "", "Error: 0:0\n" + noStatement},
      {"blanks and block comments only", "  /* a\n b */ \t", "Error: 0:0\n" + noStatement},
      {"word over 512 characters", "project \"x.omdl\"\n" + std::string(513, 'w'), "Error: 0:1\n" + overLimit},
      {"string over 512 characters", "project \"" + std::string(513, 's') + "\"", "Error: 0:1\n" + overLimit},
      {"string cut by a line feed", "project \"x.omdl\"\n\"cut\nfinish", "[2] Unterminated string\n"},
      {"string cut by the end", "project \"x.omdl\"\n\n\"cut", "[3] Unterminated string\n"},
      {"number at statement start", "\n5 project", "[2] Unexpected token\n" + statementStart},
      {"string at statement start", "project \"x.omdl\"\n\"y\"", "x.omdl\n[2] Unexpected token\n" + statementStart},
      {"project inside project", "project \"x.omdl\"\n\nproject \"y.omdl\"",
       "x.omdl\n[3] Project started inside another project\n"},
      {"project followed by a number", "\n\nproject 5", "[3] Unexpected token on line 3\n" + containerName},
      // A LineEnd token carries the next line's number and End carries 0;
      // messages about them name the line the mistake is on.
      {"project as the last token", "project", "[1] Unexpected token on line 1\n" + containerName},
      {"project at a line end", "project\nfinish\n", "[1] Unexpected token on line 1\n" + containerName},
      {"project at a CR LF line end", "\r\nproject\r\n", "[2] Unexpected token on line 2\n" + containerName},
      {"project before a comment over two lines", "project /* a\nb */\n", "[2] Unexpected token on line 2\n" + containerName},
      {"project with a line continuation", "project \\\n\n", "[2] Unexpected token on line 2\n" + containerName},
      {"project with an unquoted file name", "project hero.omdl\n", "[1] Unexpected token on line 1\n" + containerName},
      {"option value at a line end", "project \"x.omdl\"\nnormals name :\nfinish\n",
       "x.omdl\n   --- Generate normals\n[2] Syntax error\n"},
      {"option value at the end of the script", "project \"x.omdl\"\n\nnormals name :",
       "x.omdl\n   --- Generate normals\n[3] Syntax error\n"},
      {"importpsk without a path at a line end", "project \"x.omdl\"\nimportpsk\nfinish\n",
       "x.omdl\n   --- Import PSK\n[2] Unexpected token type\n" + inputName},
      {"importpsk with an unquoted path", "project \"x.omdl\"\nimportpsk hero.psk\nfinish\n",
       "x.omdl\n   --- Import PSK\n[2] Unexpected token type\n" + inputName},
      {"importpsa without a path at the end of the script", "project \"x.omdl\"\n\nimportpsa",
       "x.omdl\n   --- Import PSA\n[3] Unexpected token type\n" + inputName},
      {"importmd5anim with an unquoted animation name", "project \"x.omdl\"\nimportmd5anim \"hero.md5anim\" walk\n",
       "x.omdl\n   --- Import MD5 Animation\n       Input: hero.md5anim\n[2] Unexpected token type\n"
       "       expected the animation's name in double quotes\n"},
      {"finish without project", "finish", "[1] No project open\n"},
      {"command after finish", "project \"x.omdl\" finish\ntestobjects", "x.omdl\nfinished\n\n[2] No project open\n"},
      {"missing plug-in", "project \"x.omdl\"\nnosuchcommand 1 2",
       "x.omdl\n[2] Plug-in for command nosuchcommand not found\n       Searched in " + PluginFolder() + "\n"},
      {"plug-in name keeps its case", "project \"x.omdl\"\ntestcase",
       "x.omdl\n[2] Plug-in for command testcase not found\n       Searched in " + PluginFolder() + "\n"},
      {"library without OMCommand", "project \"x.omdl\"\n\nnoentry", "x.omdl\n[3] Command plug-in invalid\n"},
      {"plug-in error ends the run", "project \"x.omdl\"\ntestobjects fail", "x.omdl\n   --- Test objects\n       Test failure\n"},
      {"output folder cannot be made", "project \"script.oms/x.omdl\"",
       "script.oms/x.omdl\nCould not create the folder script.oms\n       Not a directory\n"},
      // A refused file ends the run, so no model is built without it.
      {"MD5 mesh refused", "project \"x.omdl\"\nimportmd5mesh \"bad.md5mesh\"\nfinish\n",
       "x.omdl\n   --- Import MD5 Mesh\n       Input: bad.md5mesh\n       Import failed\n"
       "       bad.md5mesh:1: expected 10, found 9\n"},
      {"MD5 animation refused", "project \"x.omdl\"\nimportmd5anim \"hero.md5anim\" \"walk\"\nfinish\n",
       "x.omdl\n   --- Import MD5 Animation\n       Input: hero.md5anim\n       Name: walk\n       Import failed\n"
       "       hero.md5anim:6: frameRate -24 is not a finite number above 0\n"},
      {"second project for one file", "project \"x.omdl\" finish\nproject \"./x.omdl\"",
       "x.omdl\nfinished\n\n[2] Project ./x.omdl is already the output of line 1\n"},
      {"a model's second skeleton",
       "project \"x.omdl\"\ntestobjects resource \"AX3Skeleton\" owner \"m\"\n"
       "testobjects resource \"AX3Skeleton\" owner \"m\"\n",
       "x.omdl\n   --- Test objects\n   --- Test objects\n[3] Model m already has a skeleton from line 2\n"},
  };
  ASSERT_TRUE(WriteFileText(dir.File("bad.md5mesh"), "MD5Version 9\n"));
  Bytes animation;
  ASSERT_TRUE(ReadFileBytes(std::string(OM_TEST_DATA_DIR) + "/md5/hero.md5anim", &animation));
  ASSERT_TRUE(WriteFileBytes(dir.File("hero.md5anim"), animation));
  // Every row runs in the same scratch directory, and Script overwrites script.oms each time. A
  // container left behind by one row would therefore also fail the check below for later rows.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OmediaRun run = Script(c.script);
    // Every row must end with status 1, whatever stage caught it.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.body, c.body);
    // No row may leave x.omdl, not even those whose project was finished before the failing
    // statement. A run that fails writes none of its containers.
    EXPECT_FALSE(FileExists(dir.File("x.omdl")));
  }
}

TEST_F(Omedia, CommandLineAndScriptFile) {
  const std::string omedia = BuiltProgram("omedia");
  // Running with no argument, or with two, both fall back to the usage line.
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{omedia}, std::vector<std::string>{omedia, "a", "b"}}) {
    // RunProgram is used rather than RunOmedia so the whole output is compared: the usage text
    // comes without a banner.
    const ProcessResult result = RunProgram(argv, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Usage: omedia <project file>\n");
  }
  OmediaRun missing = RunOmedia({omedia, "missing.oms"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  // A relative script name that is missing gets the extra line naming the working directory it was
  // looked up in.
  EXPECT_EQ(missing.body, "Could not open missing.oms\n       No such file or directory\n" + ReadFrom(dir));
  OmediaRun directory = RunOmedia({omedia, "."}, dir.path());
  EXPECT_EQ(directory.status, 1);
  // The script path exists but is a folder, so no line about where relative paths are read from
  // follows.
  EXPECT_EQ(directory.body, "Could not open .\n       Is a directory\n");
}

TEST_F(Omedia, StatementRules) {
  // Case-insensitive statements, finish and project on one line, an unfinished
  // last project, and a command whose plug-in reads only part of its line.
  const OmediaRun run = Script(
      "// comment\r\n"
      "PROJECT \"one.omdl\" testobjects resource \"Foo\" int 1\n"
      "Finish project \"two.omdl\"\n"
      "testobjects stop resource \"Ignored\"\n"
      "TestCase first \"ignored\" 5\n");
  EXPECT_EQ(run.status, 0);
  // two.omdl was never finished, so no finished line follows it, yet the run succeeds and writes
  // it. TestCase is found here while testcase fails in the failure table, because the plug-in is
  // looked up by the name as written.
  EXPECT_EQ(run.body,
            "one.omdl\n   --- Test objects\nfinished\n\ntwo.omdl\n   --- Test objects\n   --- Test case (first)\n");
  // two.omdl matches the empty container. Neither testobjects stop nor TestCase added an object,
  // even though words follow them on their lines.
  EXPECT_EQ(Output("one.omdl"), OneResourceContainer());
  EXPECT_EQ(Output("two.omdl"), EmptyProjectContainer());
}

TEST_F(Omedia, CommentsAndLineEndsOnlyWriteNothing) {
  const OmediaRun run = Script("// nothing\n\n/* here */\r\n");
  EXPECT_EQ(run.status, 0);
  // Unlike the failure rows holding only blanks and block comments, a script with line ends or a
  // // comment is accepted. Since it starts no project, it prints nothing and writes nothing.
  EXPECT_EQ(run.body, "");
}

// Outputs are renamed into place only when every one is complete.
TEST_F(Omedia, AFailingOutputWritesNoProject) {
  // script.oms is a file, so no folder of that name can be made for the first container.
  const OmediaRun run = Script("project \"script.oms/x.omdl\" finish project \"good.omdl\"");
  EXPECT_EQ(run.status, 1);
  // Both projects are read and announced before the folder error appears. The error is reported
  // only when the outputs are written, after the whole script.
  EXPECT_EQ(run.body,
            "script.oms/x.omdl\nfinished\n\ngood.omdl\nCould not create the folder script.oms\n"
            "       Not a directory\n");
  // good.omdl could be written on its own, but one failing output keeps every output from being
  // put in place.
  EXPECT_FALSE(FileExists(dir.File("good.omdl")));
}

TEST_F(Omedia, WriteErrorIsReported) {
  const OmediaRun run = Script("project \"/dev/full\"");
  EXPECT_EQ(run.status, 1);
  // Writes to /dev/full fail with ENOSPC, whose text is the detail line.
  EXPECT_EQ(run.body, "/dev/full\nCould not write /dev/full\n       No space left on device\n");
}

struct OverwriteCase {
  const char* name;
  std::string script;
  std::string body;
};

// A project never replaces a file the run read, however the path is spelt, and
// a refusal or a failed write leaves every file as it was.
TEST_F(Omedia, ProjectsNeverOverwriteTheirInputs) {
  // Rows cover the script itself, a loaded input named with a different spelling, and a hard link
  // that shares the input's file. The last row names an input of an earlier project, which must be
  // refused even though that earlier project finished cleanly.
  const OverwriteCase cases[] = {
      {"the script itself", "project \"script.oms\"\nfinish\n",
       "script.oms\nfinished\n\n[1] Project script.oms would overwrite the input file script.oms\n"},
      {"a loaded input spelt differently", "\nproject \"art.psk\"\ntestobjects load \"./art.psk\"\n",
       "art.psk\n   --- Test objects\n[2] Project art.psk would overwrite the input file ./art.psk\n"},
      {"a hard link to a loaded input", "project \"link.psk\" testobjects load \"art.psk\"\n",
       "link.psk\n   --- Test objects\n[1] Project link.psk would overwrite the input file art.psk\n"},
      {"an input of another project, nothing written",
       "project \"good.omdl\" testobjects load \"art.psk\"\nfinish\n"
       "project \"./art.psk\" finish\n",
       "good.omdl\n   --- Test objects\nfinished\n\n./art.psk\nfinished\n\n"
       "[3] Project ./art.psk would overwrite the input file art.psk\n"},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory per row: link would fail if link.psk were left from an earlier row.
    ScratchDir scratch;
    ASSERT_TRUE(WriteFileText(scratch.File("script.oms"), c.script));
    ASSERT_TRUE(WriteFileText(scratch.File("art.psk"), "artist's file"));
    // link.psk and art.psk are one file under two names, so comparing path text alone could not
    // tell that writing link.psk replaces an input.
    ASSERT_EQ(link(scratch.File("art.psk").c_str(), scratch.File("link.psk").c_str()), 0);
    const OmediaRun run = RunOmedia({BuiltProgram("omedia"), "script.oms"}, scratch.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.body, c.body);
    // The script and the input keep their text, so a refusal happens before any output is opened
    // over them.
    EXPECT_EQ(ReadText(scratch.File("script.oms")), c.script);
    EXPECT_EQ(ReadText(scratch.File("art.psk")), "artist's file");
    // Exactly the three files made above remain: no container and no leftover temporary file.
    EXPECT_EQ(FolderEntries(scratch.path()), (std::vector<std::string>{"art.psk", "link.psk", "script.oms"}));
  }
}

TEST_F(Omedia, AFailedWriteKeepsTheEarlierContainer) {
  // A file size limit makes the write of the 1300-byte container fail with EFBIG
  // (the signal is ignored so the write call reports it).
  ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "project \"out.omdl\" testobjects resource \"Big\" bytes 1300\n"));
  ASSERT_TRUE(WriteFileText(dir.File("out.omdl"), "earlier container"));
  // bash receives the omedia path as $0, sets the limit to one 1024-byte block, and execs omedia.
  // The exit status is then omedia's own rather than the shell's.
  const ProcessResult result = RunProgram(
      {"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" script.oms", BuiltProgram("omedia")}, dir.path());
  EXPECT_EQ(result.status, 1);
  // find is used rather than an exact comparison because the output still starts with the banner.
  EXPECT_NE(result.output.find("out.omdl\n   --- Test objects\nCould not write out.omdl\n       File too large\n"),
            std::string::npos)
      << result.output;
  // The old container survives the failed write and, as the folder listing shows, no partial file
  // is left beside it.
  EXPECT_EQ(ReadText(dir.File("out.omdl")), "earlier container");
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"out.omdl", "script.oms"}));

  // Without the limit the same script replaces it.
  EXPECT_EQ(RunOmedia({BuiltProgram("omedia"), "script.oms"}, dir.path()).status, 0);
  // Same script with no limit: the sizes add up to 1411 bytes, above the 1024 bytes the limit
  // allowed.
  EXPECT_EQ(Output("out.omdl").size(), 20u + 23 + 24 + 32 + 12 + 1300);
}

struct DepfileCase {
  const char* name;
  std::vector<std::string> options;
  std::string script;
  int status;
  std::string depfile;                 // expected content; "<missing>" when none may exist
  std::vector<std::string> containers; // files that must exist afterwards
};

// The dependency file names every container as written, the script and every
// file the project's commands loaded, escaped for Make and Ninja; a failed run
// writes none.
TEST_F(Omedia, DependencyFileAndOutputFolder) {
  // hero.psa is loaded twice in the first project but must appear once in its dependency line. The
  // second project's input name holds the characters that need escaping.
  const std::string twoProjects =
      "project \"first.omdl\"\n"
      "testobjects load \"art/hero mesh.psk\" load \"art/hero.psa\"\n"
      "testobjects load \"art/hero.psa\"\n"
      "finish\n"
      "project \"second.omdl\" testobjects load \"art/odd#1$:x.bin\"\n";
  // Escaping turns a space into a backslash and space, # into \#, $ into $$ and : into \:, so
  // art/odd#1$:x.bin becomes art/odd\#1$$\:x.bin. The output folder prefixes only container names:
  // inputs stay relative to the working directory, and a trailing slash is not doubled.
  const DepfileCase cases[] = {
      {"two projects", {"--depfile", "out.d"}, twoProjects, 0,
       "first.omdl: script.oms art/hero\\ mesh.psk art/hero.psa\n"
       "second.omdl: script.oms art/odd\\#1$$\\:x.bin\n",
       {"first.omdl", "second.omdl"}},
      {"output folder created, inputs from the working directory",
       {"--output-dir", "build dir/models", "--depfile=out.d"}, twoProjects, 0,
       "build\\ dir/models/first.omdl: script.oms art/hero\\ mesh.psk art/hero.psa\n"
       "build\\ dir/models/second.omdl: script.oms art/odd\\#1$$\\:x.bin\n",
       {"build dir/models/first.omdl", "build dir/models/second.omdl"}},
      {"a project without inputs, trailing slash on the folder", {"--output-dir=out/", "--depfile", "out.d"},
       "project \"empty.omdl\"", 0, "out/empty.omdl: script.oms\n", {"out/empty.omdl"}},
      {"a failed run writes no dependency file", {"--depfile", "out.d"},
       "project \"first.omdl\" testobjects load \"art/hero.psa\"\nfinish\nproject \"x.omdl\" testobjects fail\n", 1,
       "<missing>", {}},
      {"an output folder that cannot be made", {"--output-dir", "art/hero.psa/sub", "--depfile", "out.d"},
       "project \"first.omdl\"", 1, "<missing>", {}},
      {"a dependency file over the script", {"--depfile", "./script.oms"}, "project \"first.omdl\"", 1, "<missing>", {}},
      {"a dependency file over a loaded file", {"--depfile", "art/hero.psa"}, twoProjects, 1, "<missing>", {}},
      {"a dependency file over a container", {"--output-dir", "o", "--depfile", "o/second.omdl"}, twoProjects, 1,
       "<missing>", {}},
  };
  // A fresh scratch directory per row, holding the three input files under art.
  for (const DepfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    ASSERT_EQ(mkdir(scratch.File("art").c_str(), 0777), 0);
    for (const char* input : {"art/hero mesh.psk", "art/hero.psa", "art/odd#1$:x.bin"})
      ASSERT_TRUE(WriteFileText(scratch.File(input), "input"));
    ASSERT_TRUE(WriteFileText(scratch.File("script.oms"), c.script));
    std::vector<std::string> argv = {BuiltProgram("omedia")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // Options come before the script name, either as two arguments or joined with =.
    argv.push_back("script.oms");
    const OmediaRun run = RunOmedia(argv, scratch.path());
    EXPECT_EQ(run.status, c.status) << run.body;
    // ReadText yields "<missing>" for an absent file, so failing rows check that no dependency
    // file was made.
    EXPECT_EQ(ReadText(scratch.File("out.d")), c.depfile);
    EXPECT_EQ(ReadText(scratch.File("script.oms")), c.script);
    // Even when --depfile names hero.psa, the input keeps its content.
    EXPECT_EQ(ReadText(scratch.File("art/hero.psa")), "input");
    for (const std::string& container : c.containers) EXPECT_TRUE(FileExists(scratch.File(container))) << container;
    // Failed rows must leave no first.omdl in the working directory. Where an output folder was
    // given, it would not be written there in any case.
    if (c.status != 0) {
      EXPECT_FALSE(FileExists(scratch.File("first.omdl")));
    }
  }
}

struct MessageCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program; the script is script.oms
  std::string script;
  int status;
  bool banner;
  std::string output;  // everything after the banner, standard output and error interleaved
};

// The command-line conventions and the detail lines that say why a file or a
// plug-in could not be used, as exact output.
TEST_F(Omedia, CommandLineAndMessageDetails) {
  // A folder, an unreadable file and a file of 2^32 = 4294967296 bytes, made with truncate rather
  // than by writing data, each give one way for opening an input to fail.
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileText(dir.File("locked.psk"), "x"));
  ASSERT_EQ(chmod(dir.File("locked.psk").c_str(), 0), 0);
  ASSERT_TRUE(WriteFileText(dir.File("huge.bin"), ""));
  ASSERT_EQ(truncate(dir.File("huge.bin").c_str(), 1ll << 32), 0);
  const std::string hint = "Try 'omedia --help' for more information.\n";
  // Load rows append a quoted path to this unfinished line.
  const std::string loadScript = "project \"x.omdl\"\ntestobjects load ";
  // --version and option errors print no banner, and -q suppresses it along with project names,
  // while keeping warnings and a failing command's block. After --, -q is taken as the script
  // name. The absolute-path row has no line about where relative paths are read from.
  std::vector<MessageCase> cases = {
      {"version", {"--version"}, "", 0, false, "omedia 1.0\n"},
      {"unknown long option", {"--frob", "script.oms"}, "", 1, false, "omedia: unknown option --frob\n" + hint},
      {"unknown short option", {"script.oms", "-x"}, "", 1, false, "omedia: unknown option -x\n" + hint},
      {"option without its value", {"script.oms", "--depfile"}, "", 1, false,
       "omedia: option --depfile needs a value\n" + hint},
      {"empty option value", {"--output-dir=", "script.oms"}, "", 1, false,
       "omedia: option --output-dir needs a value\n" + hint},
      {"no script", {"-q"}, "", 1, false, "Usage: omedia <project file>\n"},
      {"a script after --", {"--", "-q"}, "", 1, true, "Could not open -q\n       No such file or directory\n" + ReadFrom(dir)},
      {"quiet keeps warnings", {"-q", "script.oms"},
       "project \"x.omdl\"\ntestobjects resource \"Foo\" warn int 1\nfinish\n", 0, false,
       "[2] Warning: test warning\n       with a detail line\n"},
      {"quiet shows a failing command whole", {"--quiet", "script.oms"}, "project \"x.omdl\"\ntestobjects fail\n", 1,
       false, "   --- Test objects\n       Test failure\n"},
      {"missing input", {"-q", "script.oms"}, loadScript + "\"absent.psk\"", 1, false,
       "   --- Test objects\nCould not open absent.psk\n       No such file or directory\n" + ReadFrom(dir)},
      {"missing input in a missing folder", {"-q", "script.oms"}, loadScript + "\"art/absent.psk\"", 1, false,
       "   --- Test objects\nCould not open art/absent.psk\n       No such file or directory\n" + ReadFrom(dir)},
      {"missing absolute input", {"-q", "script.oms"}, loadScript + "\"/nonexistent/absent.psk\"", 1, false,
       "   --- Test objects\nCould not open /nonexistent/absent.psk\n       No such file or directory\n"},
      {"input is a folder", {"script.oms"}, loadScript + "\"folder\"", 1, true,
       "x.omdl\n   --- Test objects\nCould not open folder\n       Is a directory\n"},
      {"input too large", {"script.oms"}, loadScript + "\"huge.bin\"", 1, true,
       "x.omdl\n   --- Test objects\nCould not open huge.bin\n       larger than 4 GiB\n"},
      {"missing plug-in names its folder", {"-q", "script.oms"}, "project \"x.omdl\"\nimportpks \"a.psk\"\n", 1, false,
       "[2] Plug-in for command importpks not found\n       Searched in " + PluginFolder() + "\n"},
      {"container that cannot be created", {"-q", "script.oms"}, "project \"folder\"", 1, false,
       "Could not open folder\n       Is a directory\n"},
  };
  // Permissions do not stop the superuser.
  if (geteuid() != 0)
    cases.push_back({"input without read permission", {"script.oms"}, loadScript + "\"locked.psk\"", 1, true,
                     "x.omdl\n   --- Test objects\nCould not open locked.psk\n       Permission denied\n"});
  // All rows share dir, and script.oms is rewritten for each.
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileText(dir.File("script.oms"), c.script));
    std::vector<std::string> argv = {BuiltProgram("omedia")};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const OmediaRun run = RunOmedia(argv, dir.path());
    EXPECT_EQ(run.status, c.status);
    // The banner is expected exactly when the row sets banner.
    EXPECT_EQ(!run.banner.empty(), c.banner);
    EXPECT_EQ(run.body, c.output);
    // Only a successful run with a nonempty script writes x.omdl. The version row succeeds with an
    // empty script and writes nothing.
    EXPECT_EQ(FileExists(dir.File("x.omdl")), c.status == 0 && !c.script.empty());
    // Removing x.omdl keeps a successful row from affecting the next row's check.
    std::remove(dir.File("x.omdl").c_str());
  }

  for (const char* help : {"--help", "-h"}) {
    // The unknown option comes first and ends the run with status 1 before help is reached.
    const ProcessResult result = RunProgram({BuiltProgram("omedia"), "--frob-is-never-read", help}, dir.path());
    EXPECT_EQ(result.status, 1) << "options are read in order";
    const ProcessResult usage = RunProgram({BuiltProgram("omedia"), help}, dir.path());
    EXPECT_EQ(usage.status, 0);
    // rfind with position 0 tests that the output starts with the usage line.
    EXPECT_EQ(usage.output.rfind("Usage: omedia [options] <project file>\n", 0), 0u) << usage.output;
    for (const char* option : {"--output-dir DIR", "--depfile FILE", "-q, --quiet", "--version", "Example:"})
      EXPECT_NE(usage.output.find(option), std::string::npos) << option;
  }
}

// A plug-in file that is there but does not load: "could not be loaded" and
// the loader's reason, which names the file. omedia is copied so that the
// plug-in folder beside it can hold the broken file.
TEST_F(Omedia, PluginFileThatDoesNotLoadGivesTheLoadersReason) {
  namespace fs = std::filesystem;
  // The copy of omedia in bin finds its plug-ins in bin/plugins, which this test controls.
  ASSERT_TRUE(fs::create_directories(dir.File("bin/plugins")));
  fs::copy_file(BuiltProgram("omedia"), dir.File("bin/omedia"));
  // Owner read, write and execute bits are set so the copy can be started.
  fs::permissions(dir.File("bin/omedia"), fs::perms::owner_all);
  // The file is named om_broken.so, the om_ prefix and .so suffix a command name maps to, so the
  // command broken finds it but cannot load it.
  ASSERT_TRUE(WriteFileText(dir.File("bin/plugins/om_broken.so"), "not a library"));
  ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "project \"x.omdl\"\n\nbroken"));
  const ProcessResult result = RunProgram({dir.File("bin/omedia"), "-q", "script.oms"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // The expected path is canonical, because the scratch path may pass through links.
  const std::string library = fs::canonical(dir.File("bin/plugins/om_broken.so")).string();
  // Only this prefix is compared, since the loader's own reason follows the colon.
  const std::string expected = "[3] Plug-in for command broken could not be loaded\n       " + library + ": ";
  EXPECT_EQ(result.output.substr(0, expected.size()), expected) << result.output;
  // Two line ends: the message and one detail line, with nothing further.
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << result.output;
  EXPECT_FALSE(FileExists(dir.File("x.omdl")));
}

// Quiet shows a refused MD5 import whole, as it shows every command that
// ends the run.
TEST_F(Omedia, QuietShowsARefusedImportWhole) {
  ASSERT_TRUE(WriteFileText(dir.File("bad.md5mesh"), "MD5Version 9\n"));
  // The name option adds a Name line to the import's block, which quiet mode must still show.
  ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "project \"m.omdl\"\nimportmd5mesh \"bad.md5mesh\" name : \"m\"\n"));
  const ProcessResult result = RunProgram({BuiltProgram("omedia"), "-q", "script.oms"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // Quiet still prints the whole block of the refused import, from its header to the reason.
  EXPECT_EQ(result.output,
            "   --- Import MD5 Mesh\n       Input: bad.md5mesh\n       Name: m\n       Import failed\n"
            "       bad.md5mesh:1: expected 10, found 9\n");
  // A refused import leaves no container.
  EXPECT_FALSE(FileExists(dir.File("m.omdl")));
}

TEST_F(Omedia, ChildrenAndHintsThroughAPlugin) {
  const OmediaRun run = Script(
      "project \"m.omdl\"\n"
      "testobjects resource \"Mesh\" owner \"model\" int 7 child \"Tex\" short -2\n"
      "testobjects hint \"model\" \"Skel\" \"Bone\" 60 hint none \"Skel\" \"Bone\" 1\n"
      "testobjects hint \"model\" \"Skel\" \"Bone\" 2\n"
      "finish\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Output("m.omdl"), MeshWithChildAndHintsContainer());
}

TEST_F(Omedia, DeeplyNestedObjectsAreWritten) {
  const OmediaRun run = Script("project \"deep.omdl\"\ntestobjects resource \"Root\" deep 300000\n");
  EXPECT_EQ(run.status, 0);
  const Bytes bytes = Output("deep.omdl");
  // Strings Root and Level: 20 + 29 + 32, table of contents 32, then 300001 records of 16 bytes but the root's 12.
  EXPECT_EQ(bytes.size(), 20u + 29 + 32 + 32 + 12 + 300000ull * 16);
  // 113 = 20 + 29 + 32 + 32 is where the root record starts. Its second 32-bit field, read
  // big-endian, must be 4800000, the bytes of the 300000 records nested under it.
  EXPECT_EQ(GetU32BE(bytes, 113 + 4), 300000u * 16);
}

// omedia finds the plug-ins beside the program itself: started through a
// symbolic link (by the link's path, absolute or relative, or found through
// PATH) it looks beside the program the link points to, and the zeroth
// argument is not trusted for it.
TEST_F(Omedia, PluginsBesideTheProgramALinkPointsTo) {
  ASSERT_EQ(mkdir(dir.File("links").c_str(), 0777), 0);
  const std::string omedia = BuiltProgram("omedia");
  // links/omedia is a symbolic link to the built program, and the plug-ins live only beside the
  // program itself.
  ASSERT_EQ(symlink(omedia.c_str(), dir.File("links/omedia").c_str()), 0);
  ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "project \"p.omdl\" testobjects resource \"Foo\" int 1"));
  // The rows reach the program through an absolute link path, a relative link path, a PATH lookup
  // of the link, and a bare zeroth argument. The last row's zeroth argument names a folder with no
  // plug-ins at all.
  const struct {
    const char* name;
    std::vector<std::string> argv;
  } cases[] = {
      {"link by its absolute path", {dir.File("links/omedia"), "script.oms"}},
      {"link by a relative path", {"links/omedia", "script.oms"}},
      {"link found through PATH", {"/usr/bin/env", "PATH=" + dir.File("links"), "omedia", "script.oms"}},
      {"program through PATH", {"/bin/bash", "-c", "exec -a omedia \"$0\" script.oms", omedia}},
      {"a zeroth argument naming another folder",
       {"/bin/bash", "-c", "exec -a /nowhere/omedia \"$0\" script.oms", dir.File("links/omedia")}},
  };
  // Each row must find the test plug-in and build the same container.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OmediaRun run = RunOmedia(c.argv, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.body, "p.omdl\n   --- Test objects\n");
    EXPECT_EQ(Output("p.omdl"), OneResourceContainer());
    // The container is removed so the next row's output is checked afresh.
    std::remove(dir.File("p.omdl").c_str());
  }
}

}  // namespace
