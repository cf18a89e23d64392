#include "import_binary_command.h"

#include <cstdio>

#include "binary_replay.h"
#include "om_fatal.h"
#include "om_loaded_file.h"

int32_t ImportBinaryCommand(HostServices* host, MediaProject* /*project*/, const Token* args) {
  std::printf("   --- Import binary resource\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);
  LoadedFile file(host, args->text);
  ReplayBinaryDescription(host, reinterpret_cast<const uint8_t*>(file.buffer), file.size);
  return 0;
}
