// The one way the compiler and its plug-ins end the process on an error: print
// the error on standard output, flush, exit with the status. Tests and fuzz
// harnesses install an exit handler that unwinds instead (it must not return),
// because a fuzzer treats a process exit as a crash. The handler belongs to
// the thread that installs it and only an OmExitHandlerScope installs one, so
// it cannot outlive the harness that needs it.
//
// Each plug-in links its own copy of this routine (the SDK is a static
// library with hidden symbols), so a handler reaches the code linked into the
// same binary: a test or fuzz target that links a plug-in's code library
// directly, not a plug-in loaded with dlopen.
#pragma once
#include <string>

#include "om_error.h"

typedef void (*OmExitHandler)(int status);

// The lines OmFail prints for the error: `what` as the first line, then, when
// the error knows where or why, Detail() on a line indented by seven spaces,
// then its hint indented the same way.
std::string OmFailureText(const om::Error& error);

// An error with its first line and, when given, the reason on the detail line.
om::Error OmError(std::string what, std::string why = {});

// Prints OmFailureText on standard output and ends with the status.
[[noreturn]] void OmFail(const om::Error& error, int status = 1);

// printf-style text, for the parts of an error that hold numbers or names.
std::string OmText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Kept for plug-ins built against the earlier SDK: print the printf-style
// text as it is (it carries its own line ends) and end with status 1 or the
// given one. New code reports through OmFail, which lays out the detail line.
[[noreturn]] void OmFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void OmFatalStatus(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Flushes standard output and ends with the status, through the handler if one is set.
[[noreturn]] void OmExit(int status);

// Installs a handler on this thread for the scope's lifetime (null: plain
// exit) and restores the one before it on destruction. Scopes nest.
class OmExitHandlerScope {
 public:
  explicit OmExitHandlerScope(OmExitHandler handler);
  ~OmExitHandlerScope();
  OmExitHandlerScope(const OmExitHandlerScope&) = delete;
  OmExitHandlerScope& operator=(const OmExitHandlerScope&) = delete;

 private:
  OmExitHandler previous_;
};

// The exception that OmThrowingExitHandler throws; harnesses catch it.
struct OmExitRequest {
  int status;
};

// A ready-made handler for tests and fuzz harnesses: throws OmExitRequest.
void OmThrowingExitHandler(int status);
