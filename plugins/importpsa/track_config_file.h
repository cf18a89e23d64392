// Finding and reading the track config of one PSA import: the file the
// `config` option names ("" for none), or else `<stem>.config` beside the PSA
// file when there is one. The file is loaded through the host, so the run's
// dependency file lists it. A config that cannot be used is ignored with a
// warning that says which file and why (file:line for a line it cannot
// read); no config is not worth a word. Either way the import goes on.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "om_host.h"
#include "psa_data.h"
#include "removed_tracks.h"

// `<stem>.config` in the folder of `psaPath` ("anims/walk.psa" gives
// "anims/walk.config"; a name without an extension gets ".config" added).
std::string ConfigBesidePsa(const std::string& psaPath);

// The removals that apply to `psa`; empty when no config applies. `line` is
// the script line the messages name. Prints the config echo or the warning.
RemovedTracks ReadTrackConfig(HostServices* host, int32_t line, const std::string& psaPath,
                              const std::optional<std::string>& option, const PsaData& psa);
