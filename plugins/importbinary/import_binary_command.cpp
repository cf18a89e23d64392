#include "import_binary_command.h"

#include <cstdio>

#include "binary_replay.h"
#include "om_fatal.h"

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

int32_t ImportBinaryCommand(HostServices* host, MediaProject* /*project*/, const Token* args) {
  std::printf("   --- Import binary resource\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);
  LoadedFile file{host, nullptr};
  uint32_t size = host->LoadFile(args->text, &file.bytes);
  ReplayBinaryDescription(host, reinterpret_cast<const uint8_t*>(file.bytes), size);
  return 0;
}
