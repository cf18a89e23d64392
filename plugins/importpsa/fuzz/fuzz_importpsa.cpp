// Arbitrary bytes as a loaded PSA file: read them and, when they parse, write
// the animations into a fresh project at every compression level, then
// serialize the project. A file the reader refuses must come with its reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler_session.h"
#include "container_writer.h"
#include "host_services.h"
#include "om_fatal.h"
#include "project_model.h"
#include "psa_reader.h"
#include "psa_resources.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader's messages are not of interest here.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  PsaData psa;
  om::actorx::ReadError error;
  std::vector<std::string> warnings;
  if (!ReadPsa(data, size, &psa, &error, &warnings)) {
    // Every failure says why and where, inside the input.
    if (error.why.empty() || !error.where.HasOffset() || static_cast<uint64_t>(error.where.offset) > size)
      std::abort();
    return 0;
  }
  MediaProject* project = StartProject();
  const PsaCompression levels[3] = {kCompressionNone, kCompressionLow, kCompressionHigh};
  for (PsaCompression level : levels) WritePsaAnimations(HostServiceTable(), &psa, level);
  std::vector<uint8_t> container = SerializeProjectToBytes(project);
  if (container.empty()) std::abort();
  ReleaseAllProjects();
  return 0;
}
