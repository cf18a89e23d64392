#include "om_fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
// The handler of this thread's innermost OmExitHandlerScope; null: plain exit.
thread_local OmExitHandler t_exitHandler = nullptr;
}  // namespace

OmExitHandlerScope::OmExitHandlerScope(OmExitHandler handler) : previous_(t_exitHandler) { t_exitHandler = handler; }

OmExitHandlerScope::~OmExitHandlerScope() { t_exitHandler = previous_; }

void OmThrowingExitHandler(int status) { throw OmExitRequest{status}; }

void OmExit(int status) {
  std::fflush(stdout);
  if (t_exitHandler) t_exitHandler(status);
  std::exit(status);
}

void OmFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  OmExit(1);
}

void OmFatalStatus(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  OmExit(status);
}
