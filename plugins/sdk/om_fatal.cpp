#include "om_fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
OmExitHandler g_exitHandler = nullptr;
}

OmExitHandler OmSetExitHandler(OmExitHandler handler) {
  OmExitHandler previous = g_exitHandler;
  g_exitHandler = handler;
  return previous;
}

void OmThrowingExitHandler(int status) { throw OmExitRequest{status}; }

void OmExit(int status) {
  std::fflush(stdout);
  if (g_exitHandler) g_exitHandler(status);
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
