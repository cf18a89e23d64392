#include "import_binary_command.h"

#include <cstdio>

#include "binary_replay.h"
#include "om_fatal.h"
#include "om_loaded_file.h"
#include "om_options.h"

int32_t ImportBinaryCommand(HostServices* host, MediaProject* /*project*/, const Token* args) {
  std::printf("   --- Import binary resource\n");
  std::printf("       Input: %s\n", om::sdk::RequireString(args - 1, args)->text);
  LoadedFile file(host, args->text);
  // The command takes no options: every word after the path is passed over with a warning.
  for (const Token* token = args + 1; !om::sdk::EndsArguments(token); ++token) om::sdk::PassOverUnknownOption(token);
  BinaryError error;
  if (!ReplayBinaryDescription(host, reinterpret_cast<const uint8_t*>(file.buffer), file.size, &error)) {
    error.where.file = args->text;
    OmFail(error);
  }
  return 0;
}
