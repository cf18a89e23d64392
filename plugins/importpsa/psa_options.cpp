/*
 * Walks the tokens after the importpsa path and fills a PsaOptions value, echoing what it reads.
 * Compression and config use the shared option readers; isolate has its own list reader. Tokens
 * that start no known option are passed over one by one until the arguments end.
 */
#include "psa_options.h"

#include <cstdio>

#include "om_fatal.h"
#include "om_options.h"

// The cast from the shared setting to PsaCompression in ReadPsaOptions relies on these values
// being equal.
static_assert(kCompressionNone == static_cast<int>(om::sdk::Compression::kNone) &&
                  kCompressionLow == static_cast<int>(om::sdk::Compression::kLow) &&
                  kCompressionHigh == static_cast<int>(om::sdk::Compression::kHigh),
              "PSA compression levels follow the compression settings");

namespace {

// `isolate : "a" [: "b" ...]`: `token` is the one after the word. Returns the token after the list.
const Token* ReadIsolateList(const Token* first, const Token* token, PsaOptions* options) {
  if (!om::sdk::IsColon(token)) OmFail(OmError(OmText("[%i] Syntax error", om::sdk::MessageLine(first, token))));
  // The names start right after the first colon.
  options->isolateFirst = token + 1;
  options->isolateCount = 0;
  // Each name is preceded by a colon, so `isolate : "a" : "b" x` counts 2 names and returns the
  // token x.
  while (om::sdk::IsColon(token)) {
    const Token* name = token + 1;
    if (name->type != String) OmFail(OmError(OmText("[%i] Syntax error", om::sdk::MessageLine(first, name))));
    ++options->isolateCount;
    token = name + 1;
  }
  std::printf("       Isolate: %i names\n", options->isolateCount);
  return token;
}

}  // namespace

PsaOptions ReadPsaOptions(const Token* token) {
  // Every option error stands after an option word, so the walk's first token
  // is far enough back for MessageLine.
  const Token* first = token;
  PsaOptions options;
  while (!om::sdk::EndsArguments(token)) {
    if (om::sdk::IsOptionWord(token, "compression")) {
      om::sdk::Compression setting = om::sdk::Compression::kNone;
      // The added 1 steps past the token the shared reader returns.
      token = om::sdk::ReadCompressionOption(first, token, &setting) + 1;
      options.compression = static_cast<PsaCompression>(setting);
    } else if (om::sdk::IsOptionWord(token, "isolate")) {
      token = ReadIsolateList(first, token + 1, &options);
    } else if (om::sdk::IsOptionWord(token, "config")) {
      const Token* value = om::sdk::ReadNameValue(first, token);
      options.config = value->text;
      token = value + 1;
    } else {
      // Only one token is skipped, so the next one is still checked as a possible option word.
      om::sdk::PassOverUnknownOption(token);
      ++token;
    }
  }
  return options;
}
