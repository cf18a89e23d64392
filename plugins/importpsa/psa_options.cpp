#include "psa_options.h"

#include <cstdio>

#include "om_fatal.h"

namespace {

// Equal when the texts match with the ASCII letters A-Z folded to a-z, nothing else folded.
bool SameWordNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

bool IsOption(const Token* token, const char* word) { return token->type == Word && SameWordNoCase(token->text, word); }

bool IsColon(const Token* token) { return token->type == Punctuation && token->text[0] == ':'; }

bool EndsLine(const Token* token) { return token->type == LineEnd || token->type == End; }

// `compression : value`: `value` is the token after the colon. Returns the token after it.
const Token* ReadCompressionValue(const Token* value, PsaOptions* options) {
  if (value->type != Word) OmFatal("[%i] Syntax error\n", value->line);
  if (SameWordNoCase(value->text, "none")) {
    options->compression = kCompressionNone;
    std::printf("       Compression disabled\n");
  } else if (SameWordNoCase(value->text, "high")) {
    options->compression = kCompressionHigh;
    std::printf("       Compression set to high\n");
  } else if (SameWordNoCase(value->text, "low")) {
    options->compression = kCompressionLow;
    std::printf("       Compression set to low\n");
  } else {
    OmFatal("[%i] Unknown compression setting\n", value->line);
  }
  return value + 1;
}

// `isolate : "a" [: "b" ...]`: `token` is the one after the word. Returns the token after the list.
const Token* ReadIsolateList(const Token* token, PsaOptions* options) {
  if (!IsColon(token)) OmFatal("[%i] Syntax error\n", token->line);
  options->isolateFirst = token + 1;
  options->isolateCount = 0;
  while (IsColon(token)) {
    const Token* name = token + 1;
    if (name->type != String) OmFatal("[%i] Syntax error\n", name->line);
    ++options->isolateCount;
    token = name + 1;
  }
  std::printf("       Isolate: %i names\n", options->isolateCount);
  return token;
}

}  // namespace

PsaOptions ReadPsaOptions(const Token* token) {
  PsaOptions options;
  while (!EndsLine(token)) {
    if (IsOption(token, "compression")) {
      if (IsColon(token + 1)) {
        token = ReadCompressionValue(token + 2, &options);
      } else {
        options.compression = kCompressionLow;
        std::printf("       Compression enabled\n");
        ++token;
      }
    } else if (IsOption(token, "isolate")) {
      token = ReadIsolateList(token + 1, &options);
    } else {
      ++token;
    }
  }
  return options;
}
