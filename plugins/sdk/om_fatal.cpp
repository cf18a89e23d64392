/*
 * Every way out of the process in this file ends in OmExit. OmFail prints the laid-out error,
 * while OmFatal and OmFatalStatus print caller-formatted text. OmExit then calls this thread's
 * handler when one is set, and otherwise std::exit. OmExitHandlerScope swaps the thread-local
 * handler in and back out, so nested scopes restore their handlers in reverse order.
 */
#include "om_fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// The handler of this thread's innermost OmExitHandlerScope; null: plain exit.
thread_local OmExitHandler t_exitHandler = nullptr;

constexpr const char* kDetailIndent = "       ";
}  // namespace

// The old handler is saved before it is overwritten, so the destructor can put it back even when
// scopes nest.
OmExitHandlerScope::OmExitHandlerScope(OmExitHandler handler) : previous_(t_exitHandler) { t_exitHandler = handler; }

OmExitHandlerScope::~OmExitHandlerScope() { t_exitHandler = previous_; }

void OmThrowingExitHandler(int status) { throw OmExitRequest{status}; }

void OmExit(int status) {
  // Flushed before the handler runs, so output already printed is not lost when the handler throws
  // instead of exiting.
  std::fflush(stdout);
  // If the handler returns, std::exit still runs.
  if (t_exitHandler) t_exitHandler(status);
  std::exit(status);
}

std::string OmFailureText(const om::Error& error) {
  std::string text = error.what + "\n";
  const std::string detail = error.Detail();
  if (!detail.empty()) text += kDetailIndent + detail + "\n";
  if (!error.hint.empty()) text += kDetailIndent + error.hint + "\n";
  return text;
}

om::Error OmError(std::string what, std::string why) {
  om::Error error;
  error.what = std::move(what);
  error.why = std::move(why);
  return error;
}

void OmFail(const om::Error& error, int status) {
  const std::string text = OmFailureText(error);
  std::fwrite(text.data(), 1, text.size(), stdout);
  OmExit(status);
}

std::string OmText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // vsnprintf consumes its va_list, so the length is measured on a copy and args stays usable for
  // the second pass. A length of 0 or less yields an empty string.
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    // A size of size()+1 lets vsnprintf put its NUL into the string's own terminator slot.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return text;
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
