#include "md5_scanner.h"

#include <cstring>

namespace {

// Bytes are taken as signed: control bytes, space and 0x80-0xFF are blank.
inline bool IsBlank(char byte) { return static_cast<signed char>(byte) <= 32; }

inline bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

const char* SkipBlank(const char* cursor, const char* end) {
  while (cursor < end) {
    if (cursor[0] == '/' && end - cursor >= 2 && cursor[1] == '/') {
      while (cursor < end && *cursor != '\r' && *cursor != '\n') ++cursor;
      continue;
    }
    if (!IsBlank(*cursor)) break;
    ++cursor;
  }
  return cursor;
}

bool Md5ScannerStart(Md5Scanner* scanner, const char* start, uint32_t size) {
  scanner->start = start;
  scanner->tokenStart = start;
  scanner->tokenLength = 0;
  scanner->end = start + size;
  scanner->cursor = SkipBlank(start, scanner->end);
  return ScanToken(scanner);
}

bool ScanToken(Md5Scanner* scanner) {
  const char* cursor = scanner->cursor;
  const char* end = scanner->end;
  if (cursor >= end) return false;
  if (*cursor == '"') {
    const char* text = cursor + 1;
    const char* close = static_cast<const char*>(std::memchr(text, '"', static_cast<size_t>(end - text)));
    if (!close) return false;
    scanner->tokenStart = text;
    scanner->tokenLength = static_cast<uint32_t>(close - text);
    scanner->cursor = SkipBlank(close + 1, end);
    return true;
  }
  const char* run = cursor;
  while (run < end && !IsBlank(*run)) ++run;
  scanner->tokenStart = cursor;
  scanner->tokenLength = static_cast<uint32_t>(run - cursor);
  // The run stops on a blank byte (or the end), which SkipBlank steps over.
  scanner->cursor = SkipBlank(run, end);
  return true;
}

bool TokenIs(const Md5Scanner* scanner, const char* keyword) {
  const size_t length = std::strlen(keyword);
  return length != 0 && length == scanner->tokenLength &&
         std::memcmp(scanner->tokenStart, keyword, length) == 0;
}

int32_t TokenInt(const Md5Scanner* scanner) {
  const char* p = scanner->tokenStart;
  const char* end = p + scanner->tokenLength;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  // Unsigned arithmetic wraps in 32 bits like the file's integers, without signed overflow.
  uint32_t value = 0;
  for (; p < end; ++p) {
    if (!IsDigit(*p)) return 0;
    value = value * 10u + static_cast<uint32_t>(*p - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double TokenReal(const Md5Scanner* scanner) {
  const char* p = scanner->tokenStart;
  const char* end = p + scanner->tokenLength;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  double value = 0.0;
  double scale = 1.0;
  bool fraction = false;
  for (; p < end; ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (IsDigit(*p)) {
      const double digit = static_cast<double>(*p - '0');
      if (fraction) {
        scale *= 0.1;
        value += digit * scale;
      } else {
        value = value * 10.0 + digit;
      }
    } else {
      return 0.0;
    }
  }
  return negative ? -value : value;
}

bool TextCanHoldTokens(const Md5Scanner* scanner, uint64_t tokens) {
  const uint64_t remaining = static_cast<uint64_t>(scanner->end - scanner->cursor);
  return tokens <= remaining;
}
