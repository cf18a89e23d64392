// What omedia writes and where, through the real program: one project per
// file however its name is spelt, no output over an input, missing folders
// made (and taken away again when the run fails), all outputs renamed into
// place together, and nothing left behind by an interrupted run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "omedia_run.h"

namespace {

struct OutputCase {
  std::string name;
  std::vector<std::string> options;
  std::string script;
  int status;
  std::string body;                  // everything after the banner
  std::vector<std::string> entries;  // the scratch folder afterwards, beside the fixtures
};

// The scratch folder: a script, an input file, a link to a container not
// written yet, an earlier container and a hard link to it, a folder, and a
// read-only folder (which does not stop the superuser).
class OmediaOutputs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteFileText(dir.File("art.psk"), "artist's file"));
    ASSERT_TRUE(WriteFileText(dir.File("old.omdl"), "earlier"));
    ASSERT_EQ(link(dir.File("old.omdl").c_str(), dir.File("old-link.omdl").c_str()), 0);
    ASSERT_EQ(symlink("same.omdl", dir.File("link.omdl").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(dir.File("locked").c_str(), 0555), 0);
  }
  void TearDown() override { chmod(dir.File("locked").c_str(), 0755); }

  void Check(const OutputCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileText(dir.File("script.oms"), c.script));
    std::vector<std::string> argv = {BuiltProgram("omedia")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back("script.oms");
    const OmediaRun run = RunOmedia(argv, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.body, c.body);
    std::vector<std::string> expected = {"art.psk",  "link.omdl",  "locked", "old-link.omdl",
                                         "old.omdl", "script.oms", "sub"};
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(dir.path()), expected);
    EXPECT_EQ(ReadText(dir.File("art.psk")), "artist's file");
    EXPECT_EQ(ReadText(dir.File("old.omdl")), "earlier");
    EXPECT_TRUE(FolderEntries(dir.File("sub")).empty());
    // Leave the folder as the next case expects it.
    for (const std::string& entry : c.entries) {
      std::string command = "rm -rf '" + dir.File(entry) + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
  }

  ScratchDir dir;
};

// A second `project` for the file of an earlier one is refused on its line,
// however the name is spelt; other names are other files.
TEST_F(OmediaOutputs, OneProjectPerFile) {
  const std::string first = "project \"same.omdl\"\nfinish\n";
  const std::string written = "same.omdl\nfinished\n\n";
  std::vector<OutputCase> cases;
  for (const std::string& second : std::vector<std::string>{"same.omdl", "./same.omdl", "sub/../same.omdl",
                                                            "missing/../same.omdl", "link.omdl", dir.File("same.omdl")})
    cases.push_back({second,
                     {},
                     first + "project \"" + second + "\"\n",
                     1,
                     written + "[3] Project " + second + " is already the output of line 1\n",
                     {}});
  cases.push_back({"below the output folder",
                   {"--output-dir", "out"},
                   "project \"x.omdl\" finish\nproject \"" + dir.File("out/x.omdl") + "\"\n",
                   1,
                   "x.omdl\nfinished\n\n[2] Project " + dir.File("out/x.omdl") + " is already the output of line 1\n",
                   {}});
  cases.push_back({"a hard link to an existing file",
                   {},
                   "project \"old.omdl\" finish\nproject \"old-link.omdl\"\n",
                   1,
                   "old.omdl\nfinished\n\n[2] Project old-link.omdl is already the output of line 1\n",
                   {}});
  cases.push_back({"other names",
                   {},
                   first + "project \"Same.omdl\" finish project \"same.omdl.d\"\n",
                   0,
                   written + "Same.omdl\nfinished\n\nsame.omdl.d\n",
                   {"Same.omdl", "same.omdl", "same.omdl.d"}});
  for (const OutputCase& c : cases) Check(c);
}

// No output replaces an input or another output, also when the file is not
// there yet or the path passes through a folder the run would make.
TEST_F(OmediaOutputs, NoOutputOverAnInputOrAnotherOutput) {
  const OutputCase cases[] = {
      {"a container through a folder not made yet",
       {},
       "project \"missing/../art.psk\" testobjects load \"art.psk\"\n",
       1,
       "missing/../art.psk\n   --- Test objects\n[1] Project missing/../art.psk would overwrite the input file "
       "art.psk\n",
       {}},
      {"a dependency file spelt as a container",
       {"--depfile", "./x.omdl"},
       "project \"x.omdl\"\n",
       1,
       "x.omdl\nDependency file ./x.omdl would overwrite the container x.omdl\n",
       {}},
      {"a dependency file through a folder not made yet",
       {"--depfile", "new/../x.omdl"},
       "project \"x.omdl\"\n",
       1,
       "x.omdl\nDependency file new/../x.omdl would overwrite the container x.omdl\n",
       {}},
      {"a dependency file over an input spelt differently",
       {"--depfile", "sub/../art.psk"},
       "project \"x.omdl\" testobjects load \"art.psk\"\n",
       1,
       "x.omdl\n   --- Test objects\nDependency file sub/../art.psk would overwrite the input file art.psk\n",
       {}},
  };
  for (const OutputCase& c : cases) Check(c);
}

// Missing folders are made for containers, below --output-dir and for the
// dependency file. When any output fails, no output is renamed into place,
// and the folders the run made are gone again; a folder that cannot be made
// is named with the reason for it.
TEST_F(OmediaOutputs, FoldersAndOneStepForAllOutputs) {
  std::vector<OutputCase> cases = {
      {"a container in a new folder",
       {"--depfile", "deps/x.d"},
       "project \"new/x.omdl\"\n",
       0,
       "new/x.omdl\n",
       {"deps", "new"}},
      {"a subfolder below the output folder",
       {"--output-dir", "out"},
       "project \"models/x.omdl\"\n",
       0,
       "models/x.omdl\n",
       {"out"}},
      {"a failing container takes the others' folders",
       {"--depfile", "deps/x.d"},
       "project \"/dev/full\" finish project \"new/deeper/x.omdl\" testobjects resource \"Foo\"\n",
       1,
       "/dev/full\nfinished\n\nnew/deeper/x.omdl\n   --- Test objects\nCould not write /dev/full\n"
       "       No space left on device\n",
       {}},
      {"a dependency file that cannot be made writes no container",
       {"--depfile", "art.psk/x.d"},
       "project \"new/x.omdl\"\n",
       1,
       "new/x.omdl\nCould not create the folder art.psk\n       Not a directory\n",
       {}},
      {"an output folder below a file",
       {"--output-dir", "art.psk/out"},
       "project \"x.omdl\"\n",
       1,
       "x.omdl\nCould not create the folder art.psk\n       Not a directory\n",
       {}},
      {"a container that names a folder",
       {},
       "project \"sub\"\n",
       1,
       "sub\nCould not open sub\n       Is a directory\n",
       {}},
  };
  if (geteuid() != 0)
    cases.push_back({"a folder in a read-only folder",
                     {},
                     "project \"locked/sub/x.omdl\" finish project \"new.omdl\"\n",
                     1,
                     "locked/sub/x.omdl\nfinished\n\nnew.omdl\nCould not create the folder locked/sub\n"
                     "       Permission denied\n",
                     {}});
  for (const OutputCase& c : cases) Check(c);
  // What the successful cases wrote, checked on a fresh run.
  ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "project \"new/x.omdl\"\n"));
  ASSERT_EQ(RunOmedia({BuiltProgram("omedia"), "--depfile", "deps/x.d", "script.oms"}, dir.path()).status, 0);
  EXPECT_EQ(ReadText(dir.File("deps/x.d")), "new/x.omdl: script.oms\n");
  EXPECT_EQ(FolderEntries(dir.File("new")), std::vector<std::string>{"x.omdl"});
}

// Starts omedia with the signals at their default actions (as a shell would
// start it in the foreground), output discarded.
pid_t StartOmedia(const std::string& cwd, const std::string& script) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const std::string program = BuiltProgram("omedia");
    execl(program.c_str(), program.c_str(), script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits until a file whose name starts with prefix is in the folder.
bool AwaitEntry(const std::string& folder, const std::string& prefix) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : FolderEntries(folder))
      if (name.rfind(prefix, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The container of the newer project is complete in its temporary file, in a
// folder the run made, while the older one waits to open a pipe nobody reads.
// Interrupted there, omedia removes both and ends as the signal does.
TEST(OmediaInterrupted, NothingOfTheRunIsLeft) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0666), 0);
    ASSERT_TRUE(WriteFileText(dir.File("script.oms"),
                              "project \"pipe\" finish\nproject \"new/a.omdl\" testobjects resource \"Foo\" int 1\n"));
    const pid_t pid = StartOmedia(dir.path(), "script.oms");
    ASSERT_GT(pid, 0);
    const bool started = AwaitEntry(dir.File("new"), ".a.omdl.tmp.");
    kill(pid, started ? signal : SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"pipe", "script.oms"}));
  }
}

}  // namespace
