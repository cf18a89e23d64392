// The `importpsk` command: options, loading, parsing and writing of one PSK
// file into the current project. Every failure prints its message and ends
// the process with status 1, so nothing is written.
#pragma once
#include <cstdint>

#include "om_host.h"

// Runs one `importpsk "file.psk" [name : "model"] [noskeleton] [nomesh] [filenormals]` line;
// `args` is the token after the command word. Returns 0.
int32_t ImportPskCommand(HostServices* host, MediaProject* project, const Token* args);
