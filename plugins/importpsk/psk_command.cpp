#include "psk_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "om_fatal.h"
#include "om_loaded_file.h"
#include "om_options.h"
#include "psk_blends.h"
#include "psk_reader.h"
#include "psk_resources.h"

namespace {

struct PskCommandState {
  const char* modelName;  // null without `name`
  StringEntry* model;     // interned model name, or null
  bool noSkeleton;
  bool noMesh;
  bool fileNormals;  // give each mesh the file's normals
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
    } else if (om::sdk::IsOptionWord(token, "filenormals")) {
      state->fileNormals = true;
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

void Warn(int32_t line, const char* path, const std::string& text) {
  std::printf("[%i] Warning: %s: %s\n", line, path, text.c_str());
}

}  // namespace

int32_t ImportPskCommand(HostServices* host, MediaProject*, const Token* args) {
  std::printf("   --- Import PSK\n");
  std::printf("       Input: %s\n", om::sdk::RequireString(args - 1, args)->text);

  LoadedFile file(host, args->text);
  PskModelScope scope;

  PskCommandState state = {};
  ReadOptions(host, args, &state);
  if (state.noSkeleton && state.noMesh) OmFail(OmError("       NoMesh and NoSkeleton can not be combined"));

  om::actorx::ReadError error;
  std::vector<std::string> warnings;
  const bool read = ReadPsk(reinterpret_cast<const uint8_t*>(file.buffer), file.size, &scope.psk, &error, &warnings);
  // The chunks skipped before a failure come first: they often explain it.
  for (const std::string& warning : warnings) Warn(args->line, args->text, warning);
  if (!read) OmFail(error.Report("PSK", args->text));
  file.Release();
  PskData& psk = scope.psk;
  if (state.fileNormals && !psk.hasNormals) Warn(args->line, args->text, "filenormals: the file has no normals");
  if (!state.noMesh) {
    const uint32_t unweighted = psk.pointCount == 0 ? 0 : BindUnweightedPoints(&psk);
    if (unweighted != 0) {
      Warn(args->line, args->text,
           std::to_string(unweighted) + (unweighted == 1 ? " point has" : " points have") +
               " no weight; bound rigidly to bone 0 (" + psk.bones[0].name + ")");
    } else if (psk.pointCount != 0 && psk.boneCount == 0) {
      Warn(args->line, args->text, "the file has no bones: the points are not bound to a skeleton");
    }
  }

  if (!state.noSkeleton) WritePskSkeleton(host, state.model, &psk);
  if (!state.noMesh) WritePskMesh(host, state.model, &psk, state.fileNormals);
  return 0;
}
