// The MD5 text scanner shared by the MD5 mesh and animation imports. It walks
// a loaded file from start to end and hands out one token at a time; the
// importers test each token against the keyword or number they expect.
//
// Rules: a byte is blank when its signed value is at most 32 (so every byte
// from 0x80 up is blank); "//" at the start of a token begins a comment that
// runs to the end of the line; a double-quoted token runs to the next double
// quote without escapes; any other token is the longest run of non-blank
// bytes. Nothing outside [start, end) is ever read, so any byte buffer is safe
// input.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Md5Scanner {
  const char* start;       // first byte of the text, for line numbers
  const char* tokenStart;  // first byte of the current token
  uint32_t tokenLength;    // bytes of the current token
  const char* cursor;      // where the next token is searched
  const char* end;         // one past the last byte of the text
};

// Steps over blanks and "//" comments; returns the new cursor (at most end).
inline const char* SkipBlank(const char* cursor, const char* end);

// Sets up the scanner on [start, start + size) and scans the first token.
// Returns false when the text holds no token at all.
bool Md5ScannerStart(Md5Scanner* scanner, const char* start, uint32_t size);

// Makes the next token current. False at the end of the text and on a quoted
// token without its closing quote; the current token then stays as it was.
inline bool ScanToken(Md5Scanner* scanner);

// True when the current token has exactly the keyword's bytes (case-sensitive).
inline bool TokenIs(const Md5Scanner* scanner, const char* keyword);

// The current token as a decimal integer: optional leading '-', then digits
// only; anything else reads as 0. Overflow wraps in 32 bits.
inline int32_t TokenInt(const Md5Scanner* scanner);

// The current token as a decimal real: optional leading '-', digits and '.'
// (a second '.' is ignored); any other byte, exponents included, reads as 0.
// The value is the double nearest to the decimal number (past the largest
// double: infinity); "-" alone and "-." read as -0.
inline double TokenReal(const Md5Scanner* scanner);

// True when the text after the current token has room for the given number of
// further tokens (each takes at least one byte), so a count taken from the file
// can be refused before anything is allocated for it.
bool TextCanHoldTokens(const Md5Scanner* scanner, uint64_t tokens);

// ---- The scanner's inner steps. They run once or more per byte of a model
// of many megabytes, so they are inline and look at 16 bytes at a time.

namespace md5_scan {

// Bytes are taken as signed: control bytes, space and 0x80-0xFF are blank.
inline bool IsBlank(char byte) { return static_cast<signed char>(byte) <= 32; }

inline bool IsDigit(char byte) { return static_cast<unsigned char>(byte - '0') < 10; }

// The first blank byte in [p, end), or end.
inline const char* FindBlank(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(32);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned blank = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, space))) & 0xFFFFu;
    if (blank) return p + __builtin_ctz(blank);
    p += 16;
  }
#endif
  while (p < end && !IsBlank(*p)) ++p;
  return p;
}

// The first byte in [p, end) that is not blank, or end.
inline const char* FindNonBlank(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(32);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned word = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, space)));
    if (word) return p + __builtin_ctz(word);
    p += 16;
  }
#endif
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

// The rest of TokenReal for the tokens its short form does not take.
double LongTokenReal(const char* p, const char* end, bool negative);

}  // namespace md5_scan

inline const char* SkipBlank(const char* cursor, const char* end) {
  for (;;) {
    cursor = md5_scan::FindNonBlank(cursor, end);
    if (end - cursor < 2 || cursor[0] != '/' || cursor[1] != '/') return cursor;
    while (cursor < end && *cursor != '\r' && *cursor != '\n') ++cursor;
  }
}

__attribute__((always_inline)) inline bool ScanToken(Md5Scanner* scanner) {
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
#if defined(__SSE2__)
  // Most tokens are short and followed by one or two blanks: one 16-byte
  // look finds both the token's end and the next token's start.
  if (end - cursor >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cursor));
    const unsigned solid = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(32))));
    const unsigned blank = ~solid & 0xFFFFu;
    if (blank) {
      const unsigned length = static_cast<unsigned>(__builtin_ctz(blank));
      const unsigned after = solid & (0xFFFFu << length);
      if (after) {
        const char* next = cursor + __builtin_ctz(after);
        scanner->tokenStart = cursor;
        scanner->tokenLength = length;
        // A comment after the token is left to SkipBlank. The slash test uses
        // the bytes already loaded rather than a load from the found address.
        const unsigned slash = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
        scanner->cursor = (slash & after & (0u - after)) ? SkipBlank(next, end) : next;
        return true;
      }
    }
  }
#endif
  const char* run = md5_scan::FindBlank(cursor, end);
  scanner->tokenStart = cursor;
  scanner->tokenLength = static_cast<uint32_t>(run - cursor);
  // The run stops on a blank byte (or the end), which SkipBlank steps over.
  scanner->cursor = SkipBlank(run, end);
  return true;
}

__attribute__((always_inline)) inline bool TokenIs(const Md5Scanner* scanner, const char* keyword) {
  const size_t length = std::strlen(keyword);
  return length != 0 && length == scanner->tokenLength && std::memcmp(scanner->tokenStart, keyword, length) == 0;
}

inline int32_t TokenInt(const Md5Scanner* scanner) {
  const char* p = scanner->tokenStart;
  const char* end = p + scanner->tokenLength;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // Unsigned arithmetic wraps in 32 bits like the file's integers, without signed overflow.
  uint32_t value = 0;
  for (; p < end; ++p) {
    if (!md5_scan::IsDigit(*p)) return 0;
    value = value * 10u + static_cast<uint32_t>(*p - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

inline double TokenReal(const Md5Scanner* scanner) {
  const char* p = scanner->tokenStart;
  const char* end = p + scanner->tokenLength;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // Most tokens are short plain numbers: up to 15 digits with at most one
  // '.'. Their digits as an integer (below 10^15, so exact in a double)
  // divided by the power of ten of the fraction digits (exact up to 10^22) is
  // one correctly rounded division: the nearest double.
  if (end - p <= 16) {
    static constexpr double kPowersOfTen[17] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                                1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    uint64_t digits = 0;
    const char* dot = nullptr;
    const char* q = p;
    for (; q < end; ++q) {
      if (md5_scan::IsDigit(*q)) {
        digits = digits * 10 + static_cast<uint64_t>(*q - '0');
      } else if (*q == '.' && !dot) {
        dot = q;
      } else {
        break;
      }
    }
    const long digitCount = (end - p) - (dot ? 1 : 0);
    if (q == end && digitCount > 0 && digitCount <= 15) {
      const double value = static_cast<double>(digits) / kPowersOfTen[dot ? end - dot - 1 : 0];
      return negative ? -value : value;
    }
  }
  return md5_scan::LongTokenReal(p, end, negative);
}
