// Options of the `importpsa` command after the input path:
//   compression                      level low
//   compression : none|low|high      the given level
//   isolate : "a" [: "b" ...]        records and counts the names (nothing uses them)
//   config : "file"                  the track config to read instead of the
//                                    one beside the PSA file ("": none)
// Other tokens up to the end of the line are passed over.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "om_token.h"
#include "track_flags.h"

struct PsaOptions {
  PsaCompression compression = kCompressionNone;
  const Token* isolateFirst = nullptr;  // first name token of the isolate list
  int32_t isolateCount = 0;
  std::optional<std::string> config;  // the config option's file, when given
};

// Reads the options from `token` (the one after the path) up to LineEnd or End,
// printing an echo for each. A malformed option ends the process with status 1.
PsaOptions ReadPsaOptions(const Token* token);
