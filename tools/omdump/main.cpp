// omdump [--json] [--all] <file>: shows what a compiled container or a DPM
// model holds. A container: the header, the table of contents, the hint
// groups and the record tree with a decoded summary of every known resource
// type. A DPM model (recognised by its id, not its name): the header, the
// bone tree, the meshes, the frames, and a warning line for each thing an
// engine would refuse or get wrong.
//
// Exit status 0 when everything was shown (warnings included); 1 when the
// file cannot be read, the container or model is broken (what could be read
// is shown, then standard error names the reader's message and, on a line
// of its own, the byte, the record and the reason where reading stopped),
// some record's data does not fit its type's layout, or a table of contents
// entry points where no record starts (the dump is printed, the problem
// named on standard error); 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "dump_file.h"
#include "error_report.h"
#include "whole_file.h"

namespace {

const char kVersion[] = "omdump 1.0\n";
const char kUsage[] = "Usage: omdump [--json] [--all] <file.omdl|file.dpm>\n";
const char kHelp[] =
    "Shows what a compiled container (.omdl) or a DPM model holds, as text for\n"
    "people or JSON for scripts. The kind of file is recognised by its first bytes.\n"
    "\n"
    "Options:\n"
    "  --json        write one JSON object instead of text\n"
    "  --all         DPM models: list every frame (text abbreviates long lists)\n"
    "  -h, --help    show this help\n"
    "  --version     show the program's version\n"
    "\n"
    "Example:\n"
    "  omdump example.dpm\n";

const om::tools::ToolText kTool = {"omdump", kVersion, kUsage, kHelp, "file"};

}  // namespace

int main(int argc, char** argv) {
  DumpOptions options;
  om::tools::CommandLine line(kTool, argc, argv);
  int status = 0;
  while (line.Next()) {
    const std::string& arg = line.Word();
    if (arg == "--json" && !options.json) {
      options.json = true;
    } else if (arg == "--all" && !options.allFrames) {
      options.allFrames = true;
    } else if (arg == "--json" || arg == "--all") {
      return line.UsageError(arg + " given twice");
    } else if (!line.TakeOtherWord(&status)) {
      return status;
    }
  }
  const char* path = line.Input();
  if (!path) return line.NoInputError();

  std::vector<uint8_t> bytes;
  om::Error error;
  if (!om::dpm::ReadWholeFile(path, &bytes, &error, "a container")) {
    om::tools::ReportError("omdump", error);
    return 1;
  }
  const DumpOutcome outcome = DumpFileBytes(bytes, path, options);
  std::fwrite(outcome.report.data(), 1, outcome.report.size(), stdout);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "omdump: could not write the report\n");
    return 1;
  }
  std::fputs(outcome.messages.c_str(), stderr);
  return outcome.status;
}
