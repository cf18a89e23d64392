// libFuzzer target: arbitrary bytes as a loaded MD5 mesh file. The text is
// imported with the baked-normal extension when it mentions "vern", so both
// vertex forms are reached. A rejected file must leave the project untouched
// and come with a reason whose line lies inside the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler_session.h"
#include "host_services.h"
#include "md5mesh_command.h"
#include "om_fatal.h"
#include "project_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  if (size > 0xFFFFFFFFu) return 0;
  MediaProject* project = StartProject();
  const char* text = reinterpret_cast<const char*>(data);
  const bool baked = std::string(text, size).find("vern") != std::string::npos;
  Md5Error error;
  const bool accepted =
      ImportMd5MeshText(HostServiceTable(), text, static_cast<uint32_t>(size), "model", baked, &error);
  if (!accepted && (project->resources || project->hintGroups || project->stringCount != 2)) std::abort();
  if (!accepted && (error.why.empty() || error.where.line > static_cast<int64_t>(size) + 1)) std::abort();
  ReleaseAllProjects();
  return 0;
}
