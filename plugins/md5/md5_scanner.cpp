#include "md5_scanner.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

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

// Reads digits with at most one '.' (at least one digit) as the nearest double.
static double NearestDouble(const char* first, const char* last, bool integerPartNonZero) {
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Past the largest double, or below the smallest above zero.
    return integerPartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

double TokenReal(const Md5Scanner* scanner) {
  const char* p = scanner->tokenStart;
  const char* end = p + scanner->tokenLength;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  // Most tokens are short plain numbers: up to 15 digits with at most one
  // '.'. Their digits as an integer (below 10^15, so exact in a double)
  // divided by the power of ten of the fraction digits (exact up to 10^22) is
  // one correctly rounded division: the nearest double.
  {
    static constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    bool fraction = false;
    const char* q = p;
    for (; q < end && digitCount <= 15; ++q) {
      if (IsDigit(*q)) {
        digits = digits * 10 + static_cast<uint64_t>(*q - '0');
        ++digitCount;
        if (fraction) ++fractionDigits;
      } else if (*q == '.' && !fraction) {
        fraction = true;
      } else {
        break;
      }
    }
    if (q == end && digitCount > 0 && digitCount <= 15) {
      const double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
      return negative ? -value : value;
    }
  }
  // Longer plain numbers: std::from_chars takes them whole (its fixed format
  // has no exponent; a first byte that is a digit or '.' rules out its "inf"
  // and "nan").
  if (p < end && (IsDigit(*p) || *p == '.')) {
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::fixed);
    if (result.ec == std::errc() && result.ptr == end) return negative ? -value : value;
  }
  // Only digits and dots make a number; the first dot starts the fraction and
  // any later one is skipped.
  const char* firstDot = nullptr;
  bool laterDots = false;
  bool anyDigit = false;
  bool integerPartNonZero = false;
  for (const char* q = p; q < end; ++q) {
    if (*q == '.') {
      if (firstDot)
        laterDots = true;
      else
        firstDot = q;
    } else if (IsDigit(*q)) {
      anyDigit = true;
      if (!firstDot && *q != '0') integerPartNonZero = true;
    } else {
      return 0.0;
    }
  }
  double value = 0.0;
  if (anyDigit) {
    if (laterDots) {
      std::string digits;
      digits.reserve(static_cast<size_t>(end - p));
      for (const char* q = p; q < end; ++q)
        if (*q != '.' || q == firstDot) digits += *q;
      value = NearestDouble(digits.data(), digits.data() + digits.size(), integerPartNonZero);
    } else {
      value = NearestDouble(p, end, integerPartNonZero);
    }
  }
  return negative ? -value : value;
}

bool TextCanHoldTokens(const Md5Scanner* scanner, uint64_t tokens) {
  const uint64_t remaining = static_cast<uint64_t>(scanner->end - scanner->cursor);
  return tokens <= remaining;
}
