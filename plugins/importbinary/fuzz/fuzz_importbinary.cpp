// Replays arbitrary bytes as a binary resource description into a fresh
// project, then serializes the project through the container writer, so odd
// resource trees (deep nesting, empty objects, strange strings) reach the
// writer too. A fault must come with a reason and an offset inside the data (or at
// its end); a host service's own fatal exit is caught.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "compiler_session.h"
#include "binary_replay.h"
#include "container_writer.h"
#include "host_services.h"
#include "container_format.h"
#include "om_fatal.h"
#include "project_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The command's messages are not of interest here.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  if (size > UINT32_MAX) return 0;
  MediaProject* project = StartProject();
  BinaryError error;
  try {
    // What was replayed before a fault stays in the project and is written too.
    if (!ReplayBinaryDescription(HostServiceTable(), data, static_cast<uint32_t>(size), &error)) {
      if (error.why.empty() || !error.where.HasOffset() || static_cast<uint64_t>(error.where.offset) > size)
        std::abort();
    }
  } catch (const OmExitRequest&) {
    // A host service refused (a data buffer over 4 GiB).
  }
  std::vector<uint8_t> container = SerializeProjectToBytes(project);
  if (container.size() < kContainerHeaderSize) std::abort();
  for (uint32_t i = 0; i < kContainerMagicSize; ++i) {
    if (container[i] != static_cast<uint8_t>(kContainerMagic[i])) std::abort();
  }
  ReleaseAllProjects();
  return 0;
}
