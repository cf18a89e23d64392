/*
 * Parses the arguments in one pass and rejects nothing itself. Problems are recorded as flags and
 * kept text for RunCommandLine to report, and options may appear anywhere among the file names.
 */
#include "command_line.h"

namespace ORVA {

namespace {

// A thread count: decimal digits only, from 1 to kMaxThreads; 0 otherwise.
unsigned ParseThreadCount(const std::string& text) {
  // Four digits are at most 9999, so the length cap keeps value from overflowing; longer text is
  // over kMaxThreads anyway.
  if (text.empty() || text.size() > 4) return 0;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= kMaxThreads ? value : 0;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--threads" || argument.rfind("--threads=", 0) == 0) {
      // "--threads" has 9 characters, so anything longer is the "--threads=" form with its value
      // from index 10. "--threads=" alone gives an empty value, which ParseThreadCount rejects.
      const bool attached = argument.size() > 9;
      if (!attached && i + 1 >= argc) {
        if (!line.badThreads) line.threadsValueMissing = true;
        line.badThreads = true;
        continue;
      }
      const std::string value = attached ? argument.substr(10) : std::string(argv[++i]);
      const unsigned threads = ParseThreadCount(value);
      // Only the first bad value is kept for the message. threads is still overwritten, so the
      // last --threads given stands, while badThreads stays set once raised.
      if (threads == 0 && !line.badThreads) {
        line.badThreads = true;
        line.threadsValue = value;
      }
      line.threads = threads;
    } else if (argument == "--model" || argument.rfind("--model=", 0) == 0) {
      // Any text is a name, one that starts with '-' too; "" is the model without a name.
      if (argument.size() > 7)
        line.model = argument.substr(8);
      else if (i + 1 < argc)
        line.model = std::string(argv[++i]);
      else
        line.modelValueMissing = true;
    } else if (argument.empty() || argument[0] != '-') {
      line.files.push_back(argument);
    } else if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--version") {
      line.version = true;
    } else if (argument == "--verbose" || argument == "-v") {
      line.verbose = true;
    } else if (argument == "--framegroups") {
      line.framegroups = true;
    } else if (line.unknownOption.empty()) {
      line.unknownOption = argument;
    }
  }
  return line;
}

}  // namespace ORVA
