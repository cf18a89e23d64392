// The `importbinary` command: `importbinary "file"` replays the binary resource
// description in the file into the current project.
#pragma once
#include <cstdint>

#include "om_host.h"

// Prints the banner and the input, loads the file and replays it. Returns 0;
// ends the process with status 1 on a script or format error, printing the
// fault's message and a line with the file name, the byte offset and the reason.
int32_t ImportBinaryCommand(HostServices* host, MediaProject* project, const Token* args);
