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

struct Md5Scanner {
  const char* start;       // first byte of the text, for line numbers
  const char* tokenStart;  // first byte of the current token
  uint32_t tokenLength;    // bytes of the current token
  const char* cursor;      // where the next token is searched
  const char* end;         // one past the last byte of the text
};

// Steps over blanks and "//" comments; returns the new cursor (at most end).
const char* SkipBlank(const char* cursor, const char* end);

// Sets up the scanner on [start, start + size) and scans the first token.
// Returns false when the text holds no token at all.
bool Md5ScannerStart(Md5Scanner* scanner, const char* start, uint32_t size);

// Makes the next token current. False at the end of the text and on a quoted
// token without its closing quote; the current token then stays as it was.
bool ScanToken(Md5Scanner* scanner);

// True when the current token has exactly the keyword's bytes (case-sensitive).
bool TokenIs(const Md5Scanner* scanner, const char* keyword);

// The current token as a decimal integer: optional leading '-', then digits
// only; anything else reads as 0. Overflow wraps in 32 bits.
int32_t TokenInt(const Md5Scanner* scanner);

// The current token as a decimal real: optional leading '-', digits and '.'
// (a second '.' is ignored); any other byte, exponents included, reads as 0.
// The value is the double nearest to the decimal number (past the largest
// double: infinity); "-" alone and "-." read as -0.
double TokenReal(const Md5Scanner* scanner);

// True when the text after the current token has room for the given number of
// further tokens (each takes at least one byte), so a count taken from the file
// can be refused before anything is allocated for it.
bool TextCanHoldTokens(const Md5Scanner* scanner, uint64_t tokens);
