// Runs a program as a child process and captures what it prints, for the
// process tests of omedia, omrf2dpm and the plug-ins.
#pragma once
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;     // exit status (0-255), or -1 when the program did not exit normally
  int signal = 0;      // terminating signal, if any
  std::string output;  // standard output and standard error, interleaved
};

// Runs argv[0] (a path) with the arguments in the working directory cwd (empty:
// the current one) and waits for it.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "");

// Path of a program built into the build tree's bin/ directory.
std::string BuiltProgram(const std::string& name);
