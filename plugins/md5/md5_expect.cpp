/*
 * Turns scanner state into the reasons the MD5 importers give: positions become line numbers, the
 * current token is shaped for a message, and each failure helper fills an Md5Error and returns
 * false; FailMd5Import then reports the error and ends the run.
 */
#include "md5_expect.h"

#include <cstdarg>
#include <cstdio>

#include "om_fatal.h"

uint32_t Md5LineAt(const Md5Scanner* scanner, const char* position) {
  uint32_t line = 1;
  for (const char* p = scanner->start; p < position && p < scanner->end; ++p) {
    if (*p == '\n' || (*p == '\r' && (p + 1 == scanner->end || p[1] != '\n'))) ++line;
  }
  return line;
}

std::string Md5TokenForMessage(const Md5Scanner* scanner) {
  constexpr uint32_t kShownBytes = 40;
  std::string text;
  const uint32_t shown = scanner->tokenLength < kShownBytes ? scanner->tokenLength : kShownBytes;
  if (scanner->tokenLength == 0) return "\"\"";
  for (uint32_t i = 0; i < shown; ++i) {
    const char c = scanner->tokenStart[i];
    text += (c >= 32 && c < 127) ? c : '?';
  }
  if (shown < scanner->tokenLength) text += "...";
  return text;
}

namespace {

void SetReason(Md5Error* error, uint32_t line, const char* format, va_list args) {
  char buffer[256];
  // Reasons longer than 255 bytes are cut to fit the buffer.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  error->where.line = line;
  error->why = buffer;
}

}  // namespace

bool Md5FailMissing(const Md5Scanner* scanner, const char* what, Md5Error* error) {
  // A failed ScanToken leaves the cursor short of the end only at an opening quote without its
  // closing one.
  if (scanner->cursor < scanner->end) {
    error->where.line = Md5LineAt(scanner, scanner->cursor);
    error->why = std::string("expected ") + what + ", found a quoted token without its closing quote";
  } else {
    // The end of the text is reported on the line of the last token.
    error->where.line = Md5LineAt(scanner, scanner->tokenStart + scanner->tokenLength);
    error->why = std::string("expected ") + what + ", found end of file";
  }
  return false;
}

bool Md5FailKeyword(const Md5Scanner* scanner, const char* keyword, Md5Error* error) {
  return Md5Fail(scanner, error, "expected %s, found %s", keyword, Md5TokenForMessage(scanner).c_str());
}

bool Md5Fail(const Md5Scanner* scanner, Md5Error* error, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The line is that of the current token's first byte, the token the reason names.
  SetReason(error, Md5LineAt(scanner, scanner->tokenStart), format, args);
  va_end(args);
  return false;
}

bool Md5StartWithKeyword(Md5Scanner* scanner, const char* text, uint32_t size, const char* keyword,
                         Md5Error* error) {
  if (!Md5ScannerStart(scanner, text, size)) {
    if (scanner->cursor < scanner->end) return Md5FailMissing(scanner, keyword, error);
    // Only blanks and comments were found, so no token gives a line and the first line is
    // reported.
    error->where.line = 1;
    error->why = std::string("expected ") + keyword + ", found end of file";
    return false;
  }
  // With ||, a matching keyword returns true without touching error.
  return TokenIs(scanner, keyword) || Md5FailKeyword(scanner, keyword, error);
}

std::string Md5LimitReason(const OXP::orlException& exception) {
  return std::string("the file needs more than the importer can hold (") + exception.Message() + ")";
}

void FailMd5Import(const char* fileName, const Md5Error& error) {
  om::Error failure = OmError("       Import failed", error.why);
  failure.where.file = fileName;
  failure.where.line = error.where.line;
  OmFail(failure);
}
