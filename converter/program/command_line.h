// The omrf2dpm command line as parsed, before anything is checked: options,
// the files named, and what was wrong with --threads or --model.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ORVA {

constexpr unsigned kMaxThreads = 1024;

struct CommandLine {
  bool help = false;
  bool version = false;
  bool verbose = false;
  bool framegroups = false;
  unsigned threads = 0;  // 0: as many as pay, up to one per usable core
  std::string unknownOption;  // the first argument starting with '-' that is no option
  bool badThreads = false;    // a --threads without a number from 1 to kMaxThreads
  std::string threadsValue;   // what followed --threads then
  bool threadsValueMissing = false;
  std::optional<std::string> model;  // --model NAME or --model=NAME (the last one given)
  bool modelValueMissing = false;    // a --model at the end of the arguments
  std::vector<std::string> files;
};

CommandLine ParseCommandLine(int argc, char** argv);

}  // namespace ORVA
