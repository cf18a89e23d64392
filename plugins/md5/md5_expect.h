// Reading the MD5 grammar with reasons: the importers scan token by token,
// stop at the first mismatch, and keep where (the line in the MD5 text) and
// what was expected and found, so the command can say why it refused the file.
// Each Md5Expect* call scans the next token and checks it; on failure it fills
// the Md5Error and returns false, so a rule reads as a chain of &&.
#pragma once
#include <cstdint>
#include <string>

#include "md5_scanner.h"
#include "om_error.h"
#include "orl_exceptions.h"

// The one error value (om_error.h): where.line is the line in the MD5 text,
// from 1 (left unset when no place applies), why the reason, e.g. "expected
// numverts, found numVerts".
struct Md5Error : om::Error {};

// Line (from 1) of a position inside the text: one more than the line breaks
// (LF, CR LF or a lone CR) before it.
uint32_t Md5LineAt(const Md5Scanner* scanner, const char* position);

// The current token as shown in a reason: at most 40 bytes, bytes outside
// printable ASCII shown as '?', a cut token followed by "...", an empty
// (quoted) token as "".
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
inline bool Md5ExpectKeyword(Md5Scanner* scanner, const char* keyword, Md5Error* error);
inline bool Md5ExpectToken(Md5Scanner* scanner, const char* what, Md5Error* error);
inline bool Md5ExpectInt(Md5Scanner* scanner, const char* what, int32_t* value, Md5Error* error);
inline bool Md5ExpectReal(Md5Scanner* scanner, const char* what, double* value, Md5Error* error);

// The failures of the calls above, kept out of line: ScanToken found nothing
// (the end of the text, or a quoted token without its closing quote), or the
// token is not the keyword. Both return false.
bool Md5FailMissing(const Md5Scanner* scanner, const char* what, Md5Error* error);
bool Md5FailKeyword(const Md5Scanner* scanner, const char* keyword, Md5Error* error);

// The first token of the text, which must be the keyword.
bool Md5StartWithKeyword(Md5Scanner* scanner, const char* text, uint32_t size, const char* keyword,
                         Md5Error* error);

// The reason for a runtime library limit met while importing (an array over
// the vector limit, a refused allocation): the exception's own text.
std::string Md5LimitReason(const OXP::orlException& exception);

// Refuses the file: prints "       Import failed" and a detail line with the
// file name as the script gave it, the line in the file (left out when 0) and
// the reason, then ends the run with exit status 1 (OmFail), so a build never
// goes on with a model that lacks the file.
[[noreturn]] void FailMd5Import(const char* fileName, const Md5Error& error);

// (The failures return a literal false, so the compiler sees that a value is
// set whenever true comes back.)
__attribute__((always_inline)) inline bool Md5ExpectKeyword(Md5Scanner* scanner, const char* keyword, Md5Error* error) {
  if (!ScanToken(scanner)) {
    Md5FailMissing(scanner, keyword, error);
    return false;
  }
  if (TokenIs(scanner, keyword)) return true;
  Md5FailKeyword(scanner, keyword, error);
  return false;
}

inline bool Md5ExpectToken(Md5Scanner* scanner, const char* what, Md5Error* error) {
  if (ScanToken(scanner)) return true;
  Md5FailMissing(scanner, what, error);
  return false;
}

inline bool Md5ExpectInt(Md5Scanner* scanner, const char* what, int32_t* value, Md5Error* error) {
  if (!ScanToken(scanner)) {
    Md5FailMissing(scanner, what, error);
    return false;
  }
  *value = TokenInt(scanner);
  return true;
}

inline bool Md5ExpectReal(Md5Scanner* scanner, const char* what, double* value, Md5Error* error) {
  if (!ScanToken(scanner)) {
    Md5FailMissing(scanner, what, error);
    return false;
  }
  *value = TokenReal(scanner);
  return true;
}
