// Where each program prints what, and with which exit status: the table of
// the user guide's "Output and exit statuses", row by row. Standard output
// and standard error are captured apart. The rows run in order in one
// folder, since the example's files made by one program are the next one's
// inputs. The message texts themselves are tested with each program; here
// a stream is either empty or starts with the line that shows which
// situation it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "process.h"

namespace {

struct StreamRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a built program in dir with standard error sent to a file of its own.
StreamRun RunApart(const ScratchDir& dir, const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>stderr.txt", BuiltProgram(program)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProcessResult result = RunProgram(argv, dir.path());
  std::ifstream errors(dir.File("stderr.txt"));
  std::stringstream err;
  err << errors.rdbuf();
  return {result.signal ? -result.signal : result.status, result.output, err.str()};
}

TEST(ProgramStreams, WhereEachProgramPrintsWhat) {
  ScratchDir dir;
  const std::string cwd = std::filesystem::canonical(dir.path()).string();
  std::filesystem::copy_file(std::string(OM_SOURCE_DIR) + "/examples/example.oms", dir.File("example.oms"));
  ASSERT_TRUE(WriteFileText(dir.File("warn.oms"), "project \"warn.omdl\"\nimportpsk \"example.psk\" frob\nfinish\n"));
  // Two imports of one PSA give two animations of each name: the converter
  // renames the second and warns.
  ASSERT_TRUE(WriteFileText(dir.File("twice.oms"),
                            "project \"twice.omdl\"\nimportpsk \"example.psk\" name : \"example\"\n"
                            "normals name : \"example\"\nimportpsa \"example.psa\"\nimportpsa \"example.psa\"\nfinish\n"));
  ASSERT_TRUE(WriteFileText(dir.File("broken.omdl"), "not a container"));
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    std::string out;  // what standard output starts with; empty: nothing at all
    std::string err;  // the same for standard error
  } rows[] = {
      // om_make_example: files written on standard output, everything else on standard error.
      {"om_make_example", {"."}, 0, "Wrote ./example.psk\nWrote ./example.psa\n", ""},
      {"om_make_example", {"--version"}, 0, "om_make_example 1.0\n", ""},
      {"om_make_example", {"--help"}, 0, "Usage: om_make_example", ""},
      {"om_make_example", {}, 2, "", "om_make_example: no output folder given\nUsage: om_make_example"},
      {"om_make_example", {"example.oms/art"}, 1, "", "om_make_example: could not write example.oms/art/example.psk: "},
      // omedia: everything on standard output but the mistakes in options.
      {"omedia", {"example.oms"}, 0, "Orlume Media Compiler ", ""},
      {"omedia", {"-q", "warn.oms"}, 0, "[2] Warning: unknown option frob ignored\n", ""},
      {"omedia", {"--version"}, 0, "omedia 1.0\n", ""},
      {"omedia", {"--help"}, 0, "Usage: omedia [options] <project file>\n", ""},
      {"omedia", {}, 1, "Usage: omedia <project file>\n", ""},
      {"omedia", {"example.oms", "twice.oms"}, 1, "Usage: omedia <project file>\n", ""},
      {"omedia", {"--frob", "example.oms"}, 1, "", "omedia: unknown option --frob\nTry 'omedia --help'"},
      {"omedia", {"-q", "missing.oms"}, 1,
       "Could not open missing.oms\n       No such file or directory\n       relative paths are read from " + cwd + "\n",
       ""},
      {"omedia", {"-q", "twice.oms"}, 0, "", ""},
      // omrf2dpm: results and failures on standard output; warnings and option mistakes on standard error.
      {"omrf2dpm", {"example.omdl", "example.dpm"}, 0, "", ""},
      {"omrf2dpm", {"-v", "example.omdl", "example.dpm"}, 0, "Bones: 4\n", ""},
      {"omrf2dpm", {"twice.omdl", "twice.dpm"}, 0, "", "Warning: animation \"sway\" is written as twice_sway_2"},
      {"omrf2dpm", {"--version"}, 0, "omrf2dpm 1.0\n", ""},
      {"omrf2dpm", {"--help"}, 0, "Usage: omrf2dpm [options] <input.omdl> <output.dpm>\n", ""},
      {"omrf2dpm", {"example.omdl"}, 255, "Syntax: omrf2dpm <input.omdl> <output.dpm>", ""},
      {"omrf2dpm", {"--frob", "example.omdl", "x.dpm"}, 255, "", "Unknown option --frob\nUsage: omrf2dpm"},
      {"omrf2dpm", {"missing.omdl", "x.dpm"}, 255, "Could not open missing.omdl for input\n", ""},
      // omdump: the dump on standard output, every problem on standard error.
      {"omdump", {"example.omdl"}, 0, "Container \"example.omdl\"", ""},
      {"omdump", {"--version"}, 0, "omdump 1.0\n", ""},
      {"omdump", {"--help"}, 0, "Usage: omdump ", ""},
      {"omdump", {}, 2, "", "omdump: no file given\nUsage: omdump "},
      {"omdump", {"missing.omdl"}, 1, "", "omdump: Could not open missing.omdl"},
      // ompreview: only the PNG when it succeeds; every problem on standard error.
      {"ompreview", {"example.dpm", "-o", "example.png"}, 0, "", ""},
      {"ompreview", {"--version"}, 0, "ompreview 1.0\n", ""},
      {"ompreview", {"--help"}, 0, "Usage: ompreview ", ""},
      {"ompreview", {}, 2, "", "ompreview: no model given\nUsage: ompreview "},
      {"ompreview", {"missing.dpm", "-o", "missing.png"}, 1, "", "ompreview: Could not open missing.dpm"},
  };
  for (const auto& row : rows) {
    std::string what = row.program;
    for (const std::string& argument : row.arguments) what += " " + argument;
    SCOPED_TRACE(what);
    const StreamRun run = RunApart(dir, row.program, row.arguments);
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    if (row.out.empty()) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(run.out.substr(0, row.out.size()), row.out);
    }
    if (row.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.substr(0, row.err.size()), row.err);
    }
  }
  // A damaged file: omdump names the problem on standard error and ends with 1
  // (what it could show before the problem goes to standard output).
  const StreamRun damaged = RunApart(dir, "omdump", {"broken.omdl"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.err.rfind("omdump: ", 0), 0u) << damaged.err;
}

}  // namespace
