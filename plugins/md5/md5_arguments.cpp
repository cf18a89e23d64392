/*
 * Answers what the MD5 import commands ask of script tokens: whether the arguments have ended,
 * whether a word is a given option regardless of ASCII case, and what string follows `name :`.
 */
#include "md5_arguments.h"

#include <cstring>

#include "om_fatal.h"

namespace {

inline char FoldAsciiUpper(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldAsciiUpper(*a) != FoldAsciiUpper(*b)) return false;
    // Folding maps only A-Z, so equal folded bytes with *a at '\0' mean both strings end here.
    if (*a == '\0') return true;
  }
}

}  // namespace

bool IsArgumentsEnd(const Token* token) { return token->type == LineEnd || token->type == End; }

bool IsOptionWord(const Token* token, const char* option) {
  return token->type == Word && EqualNoCase(token->text, option);
}

const char* ReadNameOptionValue(const Token** cursor) {
  const Token* colon = *cursor + 1;
  if (colon->type != Punctuation || std::strcmp(colon->text, ":") != 0) OmFatal("[%i] Syntax error\n", colon->line);
  const Token* value = colon + 1;
  if (value->type != String) OmFatal("[%i] Syntax error\n", value->line);
  *cursor = value;
  return value->text;
}
