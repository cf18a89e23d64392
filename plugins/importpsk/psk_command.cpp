#include "psk_command.h"

#include <cstdio>

#include "om_fatal.h"
#include "om_loaded_file.h"
#include "om_options.h"
#include "psk_reader.h"
#include "psk_resources.h"

namespace {

struct PskCommandState {
  const char* modelName;  // null without `name`
  StringEntry* model;     // interned model name, or null
  bool noSkeleton;
  bool noMesh;
};

// Reads the options after the path (args: the path token); a word that is no
// option gets a warning, other tokens are passed over.
void ReadOptions(HostServices* host, const Token* args, PskCommandState* state) {
  const Token* first = args;  // option errors stand behind an option word, never before the path
  for (const Token* token = args + 1; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "name")) {
      const Token* value = om::sdk::ReadNameValue(first, token);
      state->modelName = value->text;
      state->model = host->InternString(value->text);
      std::printf("       Name: %s\n", value->text);
      token = value;
    } else if (om::sdk::IsOptionWord(token, "noskeleton")) {
      state->noSkeleton = true;
    } else if (om::sdk::IsOptionWord(token, "nomesh")) {
      state->noMesh = true;
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
}

// Frees the parsed model when the command ends, also when a test harness
// unwinds out of a fatal error instead of ending the process.
struct PskModelScope {
  PskData psk = {};
  PskModelScope() = default;
  ~PskModelScope() { ReleasePsk(&psk); }
  PskModelScope(const PskModelScope&) = delete;
  PskModelScope& operator=(const PskModelScope&) = delete;
};

// Prints the reader's failure as the users know it and ends the run.
[[noreturn]] void ReportReadFailure(const om::actorx::ReadError& error) {
  if (error.failure == om::actorx::Failure::kParse) OmFatal("PSK parse failed: %i\n", error.code);
  OmFatal("PSK load failed\n");
}

}  // namespace

int32_t ImportPskCommand(HostServices* host, MediaProject*, const Token* args) {
  std::printf("   --- Import PSK\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);

  LoadedFile file(host, args->text);
  PskModelScope scope;

  PskCommandState state = {};
  ReadOptions(host, args, &state);
  if (state.noSkeleton && state.noMesh) OmFatal("       NoMesh and NoSkeleton can not be combined\n");

  om::actorx::ReadError error;
  if (!ReadPsk(reinterpret_cast<const uint8_t*>(file.buffer), file.size, &scope.psk, &error)) ReportReadFailure(error);
  file.Release();

  if (!state.noSkeleton) WritePskSkeleton(host, state.model, &scope.psk);
  if (!state.noMesh) WritePskMesh(host, state.model, &scope.psk);
  return 0;
}
