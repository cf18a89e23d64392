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
#include <string>

#include "orl_exceptions.h"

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

// ---- Why a parse stopped. The importers stop at the first mismatch and keep
// where (the line in the MD5 text) and what was expected and found, so the
// command can say why it rejected the file.
struct Md5Error {
  uint32_t line = 0;   // line in the MD5 text, from 1; 0 when no place applies
  std::string reason;  // e.g. "expected numverts, found numVerts"
};

// Line (from 1) of a position inside the text: one more than the line breaks
// (LF, CR LF or a lone CR) before it.
uint32_t Md5LineAt(const Md5Scanner* scanner, const char* position);

// The current token as shown in a reason: at most 40 bytes, bytes outside
// printable ASCII shown as '?', a cut token followed by "...".
std::string Md5TokenForMessage(const Md5Scanner* scanner);

// Records a reason at the current token's line; returns false so a rule can
// end with `return Md5Fail(...)`.
bool Md5Fail(const Md5Scanner* scanner, Md5Error* error, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Scan the next token and require it: Md5ExpectKeyword wants exactly the
// keyword, Md5ExpectToken any token, Md5ExpectInt and Md5ExpectReal any token
// read as a number (a malformed number reads as 0 and is not an error). what
// names the expected token in the reason. On failure the reason is
// "expected <what>, found <token>", "expected <what>, found end of file" or
// "expected <what>, found a quoted token without its closing quote".
bool Md5ExpectKeyword(Md5Scanner* scanner, const char* keyword, Md5Error* error);
bool Md5ExpectToken(Md5Scanner* scanner, const char* what, Md5Error* error);
bool Md5ExpectInt(Md5Scanner* scanner, const char* what, int32_t* value, Md5Error* error);
bool Md5ExpectReal(Md5Scanner* scanner, const char* what, double* value, Md5Error* error);

// The first token of the text, which must be the keyword.
bool Md5StartWithKeyword(Md5Scanner* scanner, const char* text, uint32_t size, const char* keyword,
                         Md5Error* error);

// The reason for a runtime library limit met while importing (an array over
// the vector limit, a refused allocation): the exception's own text.
std::string Md5LimitReason(const OXP::orlException& exception);

// Prints the line that follows "Import failed": the file name as the script
// gave it, the line in the file (left out when 0) and the reason, indented
// like the commands' other detail lines.
void PrintMd5Error(const char* fileName, const Md5Error& error);
