// Bench-only command: `benchfill <strings> <bytes>` interns that many distinct
// strings and appends that many bytes (rounded down to whole Int32 values)
// to one resource through WriteInt32, to load the host's string index, data
// buffer growth and container writer.
#pragma once
#include "om_host.h"

int32_t BenchFillCommand(HostServices* host, MediaProject* project, const Token* args);
