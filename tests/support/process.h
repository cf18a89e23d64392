// Runs a program as a child process and captures what it prints, for the
// process tests of omedia, omrf2dpm and the plug-ins. A watchdog ends a child
// that runs past its time limit, so a hanging program fails its test instead
// of stalling the whole suite.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;        // exit status (0-255), or -1 when the program did not exit normally
  int signal = 0;         // terminating signal, if any
  bool timedOut = false;  // the watchdog killed it
  std::string output;     // standard output and standard error, interleaved
};

// Long enough for the slowest process test under the sanitizers.
constexpr std::chrono::seconds kProcessTimeLimit{300};

// Runs argv[0] (a path) with the arguments in the working directory cwd (empty:
// the current one) and waits for it, at most timeLimit: then the program (and
// whatever it started) is killed with SIGKILL and timedOut is set.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                         std::chrono::milliseconds timeLimit = kProcessTimeLimit);

// Starts argv[0] (a path) with the arguments in the working directory cwd,
// with SIGINT, SIGTERM and SIGHUP at their default actions (as a shell starts
// a program in the foreground) and its output discarded, for tests that stop
// a program with a signal. Answers its process id, or -1; the caller waits
// for it (waitpid).
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& cwd);

// Path of a program built into the build tree's bin/ directory.
std::string BuiltProgram(const std::string& name);
