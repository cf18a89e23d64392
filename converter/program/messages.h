// Every message of the omrf2dpm program and how a run that fails leaves:
// messages go to standard output, a detail line (seven spaces) after them;
// warnings and usage errors to standard error.
#pragma once
#include <string>

namespace ORVA {

constexpr int kFailureStatus = 255;  // -1 as a process exit status
constexpr char kDetailIndent[] = "       ";
constexpr char kVersion[] = "omrf2dpm 1.0\n";
constexpr char kSyntax[] = "Syntax: omrf2dpm <input.omdl> <output.dpm>\n";
constexpr char kUsageHint[] = "Usage: omrf2dpm [options] <input.omdl> <output.dpm> (omrf2dpm --help for more)\n";
extern const char kHelp[];

// Thrown to leave the run with a message (standard output) and an optional
// reason (the detail line after it); caught once in RunConverter.
struct RunFailure {
  std::string message;
  std::string reason;
};

[[noreturn]] void Fail(const std::string& message, const std::string& reason = std::string());

// The system's text for an errno value.
std::string SystemReason(int error);

std::string OpenForOutputMessage(const std::string& name);
std::string OpenForInputMessage(const std::string& name);
std::string WriteMessage(const std::string& name);

// Prints a failure: the message, then its reason on a detail line.
void PrintFailure(const RunFailure& failure);

}  // namespace ORVA
