/*
 * Finds, checks and applies the track config of one PSA import. The path is the named option, or
 * else the stem path that ConfigBesidePsa builds. Unloadable checks it with stat and fopen before
 * the host loads it. The text is then parsed with ParseTrackConfig and matched to the PSA with
 * ResolveTrackRemovals. A failure at any step prints a two-line warning and returns an empty
 * RemovedTracks, and success prints how many tracks are removed.
 */
#include "track_config_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "om_loaded_file.h"
#include "track_config.h"

namespace {

// Why the file at `path` cannot be loaded, or "" when it can. `absent` tells
// a file that is not there from one that is there but unusable.
std::string Unloadable(const std::string& path, bool* absent) {
  *absent = false;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    const int error = errno;
    *absent = error == ENOENT || error == ENOTDIR;
    return std::strerror(error);
  }
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // Sizes above UINT32_MAX are refused before anything is loaded.
  if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) return "larger than 4 GiB";
  // Checked here, since the host's load ends the run on a file it cannot open.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::strerror(errno);
  std::fclose(file);
  return std::string();
}

void WarnIgnored(int32_t line, const std::string& path, const std::string& where, const std::string& reason) {
  std::printf("[%i] Warning: track config %s ignored\n", line, path.c_str());
  std::printf("       %s: %s\n", where.c_str(), reason.c_str());
}

std::string Place(const std::string& path, uint32_t line) { return path + ":" + std::to_string(line); }

}  // namespace

std::string ConfigBesidePsa(const std::string& psaPath) {
  const size_t slash = psaPath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = psaPath.rfind('.');
  // A leading dot starts a name, not an extension.
  if (dot == std::string::npos || dot <= nameStart) return psaPath + ".config";
  return psaPath.substr(0, dot) + ".config";
}

RemovedTracks ReadTrackConfig(HostServices* host, int32_t line, const std::string& psaPath,
                              const std::optional<std::string>& option, const PsaData& psa) {
  const bool named = option.has_value();
  const std::string path = named ? *option : ConfigBesidePsa(psaPath);
  // An empty path means no config. A PSA named "a.config" would yield itself as the config path,
  // so that case is skipped rather than read as text.
  if (path.empty() || (!named && path == psaPath)) return RemovedTracks();
  bool absent = false;
  const std::string unloadable = Unloadable(path, &absent);
  if (!unloadable.empty()) {
    // A missing file beside the PSA is passed over silently, but a missing file that the option
    // names gets a warning.
    if (named || !absent) WarnIgnored(line, path, path, unloadable);
    return RemovedTracks();
  }
  std::vector<TrackRemoval> removals;
  TrackConfigFault fault;
  {
    LoadedFile file(host, path.c_str());
    if (!ParseTrackConfig(file.buffer, file.size, &removals, &fault)) {
      WarnIgnored(line, path, Place(path, fault.line), fault.reason);
      return RemovedTracks();
    }
  }
  RemovedTracks removed;
  if (!ResolveTrackRemovals(removals, psa, &removed, &fault)) {
    WarnIgnored(line, path, Place(path, fault.line), fault.reason);
    return RemovedTracks();
  }
  std::printf("       Track config: %s removes %u of %llu tracks\n", path.c_str(), removed.trackCount,
              static_cast<unsigned long long>(psa.animationCount) * psa.boneCount);
  return removed;
}
