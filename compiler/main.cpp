// omedia: compiles a project script into OXPMedia containers.
#include <cstdio>
#include <new>

#include "compiler_session.h"
#include "container_writer.h"
#include "host_services.h"
#include "interpreter.h"
#include "om_fatal.h"
#include "plugin_platform.h"

namespace {

void OutOfMemory() { OmFatal("Out of memory\n"); }

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  if (argc != 2) OmFatal("Usage: omedia <project file>\n");
  std::printf("Orlume Media Compiler 1.0\n");
  std::printf("    Build " __DATE__ "  " __TIME__ "\n\n");

  // The run: its projects, plug-in folder and inputs, and the token pool. The
  // process ends inside OmExit, so nothing of a run is freed.
  CompilerSession session;
  MemoryPool pool = {};
  SessionBinding binding(&session);
  if (!SetPluginDirectory(argv[0])) OmFatal("Program directory too long for the plug-in path: %s\n", argv[0]);

  char* script = nullptr;
  HostServiceTable()->LoadFile(argv[1], &script);
  RunScript(script, &pool, RunPluginCommand);
  WriteAllProjects();
  OmExit(0);
}
