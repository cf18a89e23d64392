// omedia: compiles a project script into OXPMedia containers.
#include <cstdio>
#include <new>

#include "container_writer.h"
#include "host_services.h"
#include "interpreter.h"
#include "om_fatal.h"
#include "plugin_platform.h"

namespace {

void OutOfMemory() { OmFatal("Out of memory\n"); }

// The token pool lives as long as the process; nothing of a run is freed.
MemoryPool g_pool;

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  if (argc != 2) OmFatal("Usage: omedia <project file>\n");
  std::printf("Orlume Media Compiler 1.0\n");
  std::printf("    Build " __DATE__ "  " __TIME__ "\n\n");
  HostServiceTable();
  if (!SetPluginDirectory(argv[0])) OmFatal("Program directory too long for the plug-in path: %s\n", argv[0]);

  char* script = nullptr;
  HostServiceTable()->LoadFile(argv[1], &script);
  RunScript(script, &g_pool, RunPluginCommand);
  WriteAllProjects();
  OmExit(0);
}
