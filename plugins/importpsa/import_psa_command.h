// The `importpsa` command:
//   importpsa "anims.psa" [compression[: none|low|high]] [isolate : "a" : "b" ...]
//             [config : "file"]
// writes one AX3FrameAnimation resource per animation of the PSA file; tracks
// its track config (track_config_file.h) removes are marked to keep the bind pose.
#pragma once
#include <cstdint>

#include "om_host.h"

// Returns 0; ends the process with status 1 on a script, load or parse error
// (nothing is written then: reading ends before the first resource is made).
int32_t ImportPsaCommand(HostServices* host, MediaProject* project, const Token* args);
