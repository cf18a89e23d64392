/*
 * These are the argument readers every command shares: token tests, line numbers for messages, and
 * the name and compression option forms. Each malformed form prints a message and ends through
 * OmFail with status 1, so a reader that returns has always found what it needs. The readers only
 * look at the tokens right after the word they are given, checking the colon before the value
 * behind it.
 */
#include "om_options.h"

#include <cstdio>
#include <cstring>

#include "om_fatal.h"

namespace om::sdk {

namespace {

// Only A-Z are changed, so any other byte, non-ASCII included, must match exactly.
inline char FoldAsciiUpper(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualNoCase(const char* a, const char* b) {
  // The NUL test comes after the equality test, so reaching a NUL means both strings end there.
  // For example, "NONE" matches "none", but "non" fails where its NUL meets 'e'.
  for (;; ++a, ++b) {
    if (FoldAsciiUpper(*a) != FoldAsciiUpper(*b)) return false;
    if (*a == '\0') return true;
  }
}

bool EndsArguments(const Token* token) { return token->type == LineEnd || token->type == End; }

bool IsOptionWord(const Token* token, const char* word) {
  return token->type == Word && token->text != nullptr && EqualNoCase(token->text, word);
}

bool IsColon(const Token* token) {
  return token->type == Punctuation && token->text != nullptr && std::strcmp(token->text, ":") == 0;
}

int32_t MessageLine(const Token* first, const Token* token) {
  if (token->type == End) {
    if (token == first) return 0;
    // This step back cannot go before first, because End at first has already returned 0.
    token -= 1;  // the last token of the script
  }
  return token->type == LineEnd ? token->line - 1 : token->line;
}

const Token* RequireString(const Token* first, const Token* token, const char* expected) {
  if (token->type != String)
    OmFail(OmError(OmText("[%i] Unexpected token type", MessageLine(first, token)),
                   OmText("expected %s in double quotes", expected)));
  return token;
}

const Token* ReadNameValue(const Token* first, const Token* word) {
  const Token* colon = word + 1;
  if (!IsColon(colon)) OmFail(OmError(OmText("[%i] Syntax error", MessageLine(first, colon))));
  const Token* value = colon + 1;
  if (value->type != String) OmFail(OmError(OmText("[%i] Syntax error", MessageLine(first, value))));
  return value;
}

const Token* ReadCompressionOption(const Token* first, const Token* word, Compression* setting) {
  // Without a colon the bare word means low, and the word itself is returned so the caller's walk
  // moves on from it.
  if (!IsColon(word + 1)) {
    *setting = Compression::kLow;
    std::printf("       Compression enabled\n");
    return word;
  }
  const Token* value = word + 2;
  if (value->type != Word) OmFail(OmError(OmText("[%i] Syntax error", MessageLine(first, value))));
  if (EqualNoCase(value->text, "none")) {
    *setting = Compression::kNone;
    std::printf("       Compression disabled\n");
  } else if (EqualNoCase(value->text, "low")) {
    *setting = Compression::kLow;
    std::printf("       Compression set to low\n");
  } else if (EqualNoCase(value->text, "high")) {
    *setting = Compression::kHigh;
    std::printf("       Compression set to high\n");
  } else {
    // The value is a Word here, so its own line is already the right one to print.
    OmFail(OmError(OmText("[%i] Unknown compression setting", value->line),
                   OmText("compression takes none, low or high, not %s", value->text)));
  }
  return value;
}

void PassOverUnknownOption(const Token* token) {
  // Tokens that are not Words are passed over with no message.
  if (token->type == Word) std::printf("[%i] Warning: unknown option %s ignored\n", token->line, token->text);
}

}  // namespace om::sdk
