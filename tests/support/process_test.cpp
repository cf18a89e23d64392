// The process runner that every process test relies on: what it captures, and
// its watchdog.
#include "process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using std::chrono::milliseconds;

TEST(RunProgram, CapturesBothStreamsAndTheExitStatus) {
  const ProcessResult run = RunProgram({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.signal, 0);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.output, "out\nerr\n");
}

TEST(RunProgram, RunsInTheGivenDirectory) {
  const ProcessResult run = RunProgram({"/bin/sh", "-c", "pwd"}, "/");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "/\n");
}

// A program that never ends, one that closes its output and then hangs, and one
// whose child keeps the output open: each is killed at the time limit, with
// what it printed before.
TEST(RunProgram, WatchdogEndsAHangingProgram) {
  const std::vector<std::vector<std::string>> hangs = {
      {"/bin/sh", "-c", "echo started; exec sleep 60"},
      {"/bin/sh", "-c", "echo started; exec >&- 2>&-; sleep 60"},
      {"/bin/sh", "-c", "echo started; sleep 60 & wait"},
  };
  for (const auto& argv : hangs) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult run = RunProgram(argv, "", milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(run.timedOut) << argv[2];
    EXPECT_EQ(run.status, -1) << argv[2];
    EXPECT_EQ(run.signal, SIGKILL) << argv[2];
    EXPECT_EQ(run.output, "started\n") << argv[2];
    EXPECT_LT(took, std::chrono::seconds(10)) << argv[2];
  }
}

TEST(RunProgram, MissingProgramExitsWith127) {
  const ProcessResult run = RunProgram({"/nonexistent/program"});
  EXPECT_EQ(run.status, 127);
  EXPECT_FALSE(run.timedOut);
}

}  // namespace
