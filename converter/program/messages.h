// Every message of the omrf2dpm program and how a run that fails leaves:
// messages go to standard output, a detail line (seven spaces) after them;
// warnings and usage errors to standard error.
#pragma once
#include <string>

#include "om_error.h"

namespace ORVA {

constexpr int kFailureStatus = 255;  // -1 as a process exit status
constexpr char kDetailIndent[] = "       ";
constexpr char kVersion[] = "omrf2dpm 1.0\n";
constexpr char kSyntax[] = "Syntax: omrf2dpm <input.omdl> <output.dpm>\n";
constexpr char kUsageHint[] = "Usage: omrf2dpm [options] <input.omdl> <output.dpm> (omrf2dpm --help for more)\n";
extern const char kHelp[];

// Thrown to leave the run with an error: its first line (what) on standard
// output and, when it knows more, its detail line after it (where and why);
// caught once in RunConverter.
struct RunFailure {
  om::Error error;
};

// `message` is the first line (a final line feed is dropped), `reason` the
// detail.
[[noreturn]] void Fail(const std::string& message, const std::string& reason = std::string());
[[noreturn]] void Fail(const om::Error& error);

// The system's text for an errno value.
std::string SystemReason(int error);

std::string OpenForOutputMessage(const std::string& name);
std::string OpenForInputMessage(const std::string& name);
std::string WriteMessage(const std::string& name);

// Prints a failure: the message, then its reason on a detail line.
void PrintFailure(const RunFailure& failure);

}  // namespace ORVA
