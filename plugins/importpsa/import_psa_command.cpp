#include "import_psa_command.h"

#include <cstdio>

#include "om_fatal.h"
#include "psa_options.h"
#include "psa_reader.h"
#include "psa_writer.h"

namespace {

// Hands the loaded file back to the host when the command is done, also when a
// fault unwinds through it under a throwing exit handler.
struct LoadedFile {
  HostServices* host;
  char* bytes;
  ~LoadedFile() {
    if (bytes) host->FreeFile(bytes);
  }
};

}  // namespace

int32_t ImportPsaCommand(HostServices* host, MediaProject* /*project*/, const Token* args) {
  std::printf("   --- Import PSA\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);
  LoadedFile file{host, nullptr};
  uint32_t size = host->LoadFile(args->text, &file.bytes);
  PsaOptions options = ReadPsaOptions(args + 1);
  PsaData psa;
  ReadPsa(reinterpret_cast<const uint8_t*>(file.bytes), size, &psa);
  WritePsaAnimations(host, &psa, options.compression);
  return 0;
}
