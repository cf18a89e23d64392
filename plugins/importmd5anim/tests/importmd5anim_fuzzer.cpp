// libFuzzer target: arbitrary bytes as a loaded MD5 animation file. A
// rejected file must add nothing to the project and come with a reason whose
// line lies inside the text.
#include <cstdint>
#include <cstdlib>

#include "compiler_session.h"
#include "host_services.h"
#include "md5anim_command.h"
#include "om_fatal.h"
#include "project_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  if (size > 0xFFFFFFFFu) return 0;
  MediaProject* project = StartProject();
  StringEntry* animationName = InternString("anim");
  StringEntry* skeletonName = InternString("skeleton");
  const uint32_t strings = project->stringCount;
  Md5Error error;
  const bool accepted = ImportMd5AnimText(HostServiceTable(), reinterpret_cast<const char*>(data),
                                          static_cast<uint32_t>(size), animationName, skeletonName, &error);
  if (!accepted && (project->resources || project->hintGroups || project->stringCount != strings)) std::abort();
  if (!accepted && (error.why.empty() || error.where.line > static_cast<int64_t>(size) + 1)) std::abort();
  ReleaseAllProjects();
  return 0;
}
