// OutputFile: the target changes only on a successful commit, and no
// temporary file is left behind either way: not when the process is
// interrupted, nor when it exits before committing.
#include "orl_output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "orl_output_folders.h"

namespace {

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

TEST(OutputFileTest, CommitReplacesTheTargetAndDiscardKeepsTheOldBytes) {
  ScratchDir scratch;
  const std::string target = scratch.File("model.dpm");
  ASSERT_TRUE(WriteFileText(target, "old"));

  {
    OXP::OutputFile abandoned(target);
    std::string error;
    ASSERT_TRUE(abandoned.Open(&error)) << error;
    ASSERT_TRUE(abandoned.Write("new bytes", 9));
  }  // destroyed without Commit
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(FolderEntries(scratch.path()), std::vector<std::string>{"model.dpm"});

  OXP::OutputFile committed(target);
  std::string error;
  ASSERT_TRUE(committed.Open(&error)) << error;
  ASSERT_TRUE(committed.Write("new bytes", 9));
  ASSERT_TRUE(committed.Commit(&error)) << error;
  EXPECT_EQ(ReadText(target), "new bytes");
  EXPECT_EQ(FolderEntries(scratch.path()), std::vector<std::string>{"model.dpm"});
}

TEST(OutputFileTest, FailuresReportTheSystemReasonAndLeaveNothing) {
  ScratchDir scratch;
  std::string error;
  EXPECT_FALSE(OXP::WriteFileAtomically(scratch.File("missing/folder/x.dpm"), "x", 1, &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(OXP::WriteFileAtomically(scratch.path(), "x", 1, &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_TRUE(FolderEntries(scratch.path()).empty());

  // A device is written directly; a full one fails at the flush at the latest.
  std::vector<char> block(1 << 16, 'x');
  EXPECT_FALSE(OXP::WriteFileAtomically("/dev/full", block.data(), block.size(), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_TRUE(OXP::WriteFileAtomically("/dev/null", block.data(), block.size(), &error)) << error;
}

TEST(OutputFileTest, FinishKeepsTheTargetUntilCommit) {
  ScratchDir scratch;
  const std::string target = scratch.File("run.d");
  ASSERT_TRUE(WriteFileText(target, "old"));
  OXP::OutputFile file(target);
  std::string error;
  ASSERT_TRUE(file.Open(&error)) << error;
  file.Write("new", 3);
  ASSERT_TRUE(file.Finish(&error)) << error;
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(FolderEntries(scratch.path()).size(), 2u);  // the target and the complete temporary file
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(FolderEntries(scratch.path()), std::vector<std::string>{"run.d"});
}

// Runs body in a child process and returns its wait status.
int InChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(99);  // body ends the process itself
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// In the child: an earlier target replaced by a new version in a folder the
// run made, left pending, and a second output being written.
void StartOutputs(OXP::OutputFolders* folders, OXP::OutputFile* pending, OXP::OutputFile* open) {
  std::string failed, error;
  if (!folders->MakeFoldersAbove(open->TargetPath(), &failed, &error)) _exit(98);
  if (!pending->Open(&error) || !pending->Finish(&error) || !open->Open(&error)) _exit(97);
  open->Write("partial", 7);
}

// SIGINT, SIGTERM and SIGHUP remove the temporary files and the folders the
// run made, then end the process as the signal does; other files stay.
TEST(OutputFileTest, AnInterruptedRunRemovesWhatItMade) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir scratch;
    ASSERT_TRUE(WriteFileText(scratch.File("model.dpm"), "earlier"));
    const int status = InChild([&] {
      ::signal(signal, SIG_DFL);  // as a freshly started program has it
      OXP::OutputFolders folders;
      OXP::OutputFile pending(scratch.File("model.dpm"));
      OXP::OutputFile open(scratch.File("new/sub/model.qc"));
      StartOutputs(&folders, &pending, &open);
      raise(signal);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(FolderEntries(scratch.path()), std::vector<std::string>{"model.dpm"});
    EXPECT_EQ(ReadText(scratch.File("model.dpm")), "earlier");
  }
}

// A run that exits without committing (a failure reported through exit())
// leaves nothing either; an ignored signal stays ignored (a run under nohup).
TEST(OutputFileTest, ExitingWithoutCommitRemovesWhatTheRunMade) {
  ScratchDir scratch;
  const int status = InChild([&] {
    ::signal(SIGHUP, SIG_IGN);
    OXP::OutputFolders folders;
    OXP::OutputFile pending(scratch.File("model.dpm"));
    OXP::OutputFile open(scratch.File("new/model.qc"));
    StartOutputs(&folders, &pending, &open);
    raise(SIGHUP);
    std::exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(FolderEntries(scratch.path()).empty());
}

// A child process inherits the table but never removes its parent's files.
TEST(OutputFileTest, AForkedChildLeavesItsParentsTemporaryFiles) {
  ScratchDir scratch;
  OXP::OutputFile file(scratch.File("model.dpm"));
  std::string error;
  ASSERT_TRUE(file.Open(&error)) << error;
  file.Write("bytes", 5);
  ASSERT_TRUE(file.Finish(&error)) << error;
  for (const int signal : {0, SIGTERM}) {
    const int status = InChild([&] {
      if (signal == 0) std::exit(0);
      ::signal(signal, SIG_DFL);
      OXP::OutputFile own(scratch.File("child.qc"));  // the child's own pending file
      std::string ignored;
      if (!own.Open(&ignored)) _exit(97);
      raise(signal);
    });
    EXPECT_TRUE(signal == 0 ? WIFEXITED(status) : WIFSIGNALED(status)) << status;
    EXPECT_EQ(FolderEntries(scratch.path()).size(), 1u) << "after signal " << signal;
  }
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(ReadText(scratch.File("model.dpm")), "bytes");
}

}  // namespace
