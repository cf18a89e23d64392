#include "import_psa_command.h"

#include <cstdio>

#include "om_fatal.h"
#include "om_loaded_file.h"
#include "psa_options.h"
#include "psa_reader.h"
#include "psa_resources.h"

int32_t ImportPsaCommand(HostServices* host, MediaProject* /*project*/, const Token* args) {
  std::printf("   --- Import PSA\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);
  LoadedFile file(host, args->text);
  PsaOptions options = ReadPsaOptions(args + 1);
  PsaData psa;
  om::actorx::ReadError error;
  if (!ReadPsa(reinterpret_cast<const uint8_t*>(file.buffer), file.size, &psa, &error)) {
    if (error.failure == om::actorx::Failure::kParse) OmFatal("PSA parse failed: %i\n", error.code);
    OmFatal("PSA load failed\n");
  }
  WritePsaAnimations(host, &psa, options.compression);
  return 0;
}
