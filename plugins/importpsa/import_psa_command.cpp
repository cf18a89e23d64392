/*
 * Runs the importpsa command: echoes the input path, loads the file, reads the options after the
 * path and parses the PSA bytes. It then prints the reader's warnings, ends with the reader's
 * report on failure, and otherwise resolves the track config against the parsed data and writes
 * the animations.
 */
#include "import_psa_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "om_fatal.h"
#include "om_loaded_file.h"
#include "om_options.h"
#include "psa_options.h"
#include "psa_reader.h"
#include "psa_resources.h"
#include "track_config_file.h"

int32_t ImportPsaCommand(HostServices* host, MediaProject* /*project*/, const Token* args) {
  std::printf("   --- Import PSA\n");
  std::printf("       Input: %s\n", om::sdk::RequireString(args - 1, args)->text);
  LoadedFile file(host, args->text);
  PsaOptions options = ReadPsaOptions(args + 1);
  PsaData psa;
  om::actorx::ReadError error;
  std::vector<std::string> warnings;
  const bool read = ReadPsa(reinterpret_cast<const uint8_t*>(file.buffer), file.size, &psa, &error, &warnings);
  // The chunks skipped before a failure come first: they often explain it.
  for (const std::string& warning : warnings) {
    std::printf("[%i] Warning: %s: %s\n", args->line, args->text, warning.c_str());
  }
  if (!read) OmFail(error.Report("PSA", args->text));
  // The parsed data holds its own copies of names and keys, so the loaded bytes are not needed
  // past this point.
  file.Release();
  const RemovedTracks removed = ReadTrackConfig(host, args->line, args->text, options.config, psa);
  // An empty removal list is passed as a null pointer rather than an empty array.
  WritePsaAnimations(host, &psa, options.compression, removed.parts.empty() ? nullptr : removed.parts.data());
  return 0;
}
