#include "md5_scanner.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

bool Md5ScannerStart(Md5Scanner* scanner, const char* start, uint32_t size) {
  scanner->start = start;
  scanner->tokenStart = start;
  scanner->tokenLength = 0;
  scanner->end = start + size;
  scanner->cursor = SkipBlank(start, scanner->end);
  return ScanToken(scanner);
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

namespace md5_scan {

double LongTokenReal(const char* p, const char* end, bool negative) {
  using md5_scan::IsDigit;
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

}  // namespace md5_scan

bool TextCanHoldTokens(const Md5Scanner* scanner, uint64_t tokens) {
  const uint64_t remaining = static_cast<uint64_t>(scanner->end - scanner->cursor);
  return tokens <= remaining;
}
