/*
 * Reads two Integer tokens, interns one distinct string per count, then appends bytes / 4 Int32
 * values to a new resource named BenchData and prints both counts; a token of any other type fails
 * with the first token's line.
 */
#include "bench_fill_command.h"

#include <cstdio>
#include <cstdlib>

#include "om_fatal.h"

int32_t BenchFillCommand(HostServices* host, MediaProject*, const Token* args) {
  std::printf("   --- Bench fill\n");
  if (args[0].type != Integer || args[1].type != Integer)
    OmFail(OmError(OmText("[%i] Unexpected token type", args[0].line)));
  // Text that holds no number reads as 0, and a zero or negative count skips its loop.
  const long long strings = std::strtoll(args[0].text, nullptr, 10);
  const long long bytes = std::strtoll(args[1].text, nullptr, 10);
  char text[32];
  for (long long i = 0; i < strings; ++i) {
    std::snprintf(text, sizeof text, "string%lld", i);
    host->InternString(text);
  }
  MediaObject* resource = host->CreateResource(host->InternString("BenchData"));
  for (long long i = 0; i < bytes / 4; ++i) host->WriteInt32(&resource->data, static_cast<int32_t>(i));
  // Prints the bytes actually written, so 10 bytes report as 8.
  std::printf("       Strings: %lld\n       Bytes: %lld\n", strings, bytes / 4 * 4);
  return 0;
}
