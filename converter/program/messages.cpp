/*
 * Builds the program's message texts and ends a failed run by throwing RunFailure. PrintFailure
 * later prints it as a first line followed by indented detail and hint lines on standard output.
 */
#include "messages.h"

#include <cstdio>
#include <cstring>

namespace ORVA {

const char kHelp[] =
    "Usage: omrf2dpm [options] <input.omdl> <output.dpm>\n"
    "Converts a compiled model container into a DPM model, and writes beside it\n"
    "a .qh header and a .qc file that number every frame for game code. The\n"
    "outputs appear only when the whole conversion succeeded.\n"
    "\n"
    "Options:\n"
    "  --framegroups  also write <output.dpm>.framegroups, one line per animation\n"
    "  --model NAME   convert the model NAME of a container that holds several,\n"
    "                 with its own animations and those of no model\n"
    "  --threads N    sample the frames on N threads (default: as many as the\n"
    "                 cores this process may run on; the output is the same)\n"
    "  -v, --verbose  after a successful conversion, print what was written\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "An argument that starts with '-' is an option; write ./-name for such a file.\n"
    "\n"
    "Example:\n"
    "  omrf2dpm example.omdl models/example.dpm\n"
    "  (writes models/example.dpm, models/example.qh and models/example.qc)\n";

void Fail(const std::string& message, const std::string& reason) {
  om::Error error;
  error.what = message;
  // The message helpers below end in a line feed, which is dropped here so PrintFailure's own '\n'
  // leaves no blank line; "Could not write x\n" prints as one line.
  if (!error.what.empty() && error.what.back() == '\n') error.what.pop_back();
  error.why = reason;
  Fail(error);
}

// Throwing instead of exiting unwinds the stack, so destructors such as OutputTransaction's still
// run and remove temporary files and made folders.
void Fail(const om::Error& error) { throw RunFailure{error}; }

std::string SystemReason(int error) { return std::strerror(error); }

std::string OpenForOutputMessage(const std::string& name) { return "Could not open " + name + " for output\n"; }
std::string OpenForInputMessage(const std::string& name) { return "Could not open " + name + " for input\n"; }
std::string WriteMessage(const std::string& name) { return "Could not write " + name + "\n"; }

void PrintFailure(const RunFailure& failure) {
  std::printf("%s\n", failure.error.what.c_str());
  // The detail line and the hint line are each printed only when non-empty, indented by
  // kDetailIndent under the message.
  const std::string detail = failure.error.Detail();
  if (!detail.empty()) std::printf("%s%s\n", kDetailIndent, detail.c_str());
  if (!failure.error.hint.empty()) std::printf("%s%s\n", kDetailIndent, failure.error.hint.c_str());
}

}  // namespace ORVA
