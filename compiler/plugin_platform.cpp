#include "plugin_platform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "om_fatal.h"

namespace {

constexpr size_t kPathBufferSize = 4096;
const char kPluginPrefix[] = "plugins/om_";
const char kPluginSuffix[] = ".so";

char g_path[kPathBufferSize];
size_t g_nameStart = 0;  // just behind "om_"

// Length of the directory part of path, separator included; 0 when there is none.
size_t DirectoryLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == ':' || path[i] == '/' || path[i] == '\\') length = i + 1;
  return length;
}

}  // namespace

bool SetPluginDirectory(const char* programPath) {
  char executable[kPathBufferSize];
  const char* directory = programPath;
  size_t length = DirectoryLength(programPath);
  if (length == 0) {
    // Started through PATH: take the directory of the running executable.
    const ssize_t got = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (got > 0) {
      executable[got] = 0;
      directory = executable;
      length = DirectoryLength(executable);
    }
  }
  // The directory, the prefix and at least a one-character command with the suffix must fit.
  if (length + sizeof kPluginPrefix - 1 + 1 + sizeof kPluginSuffix > kPathBufferSize) return false;
  std::memcpy(g_path, directory, length);
  std::memcpy(g_path + length, kPluginPrefix, sizeof kPluginPrefix);
  g_nameStart = length + sizeof kPluginPrefix - 1;
  return true;
}

void RunPluginCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args) {
  const size_t wordLength = std::strlen(word->text);
  if (wordLength + sizeof kPluginSuffix > kPathBufferSize - g_nameStart)
    OmFatal("[%i] Plug-in for command %s not found\n", word->line, word->text);
  std::memcpy(g_path + g_nameStart, word->text, wordLength);
  std::memcpy(g_path + g_nameStart + wordLength, kPluginSuffix, sizeof kPluginSuffix);

  void* library = dlopen(g_path, RTLD_NOW | RTLD_LOCAL);
  if (!library) OmFatal("[%i] Plug-in for command %s not found\n", word->line, word->text);
  void* symbol = dlsym(library, "OMCommand");
  if (!symbol) OmFatal("[%i] Command plug-in invalid\n", word->line);
  OMCommandFunction command = reinterpret_cast<OMCommandFunction>(symbol);
  command(host, project, args);
  // Output the plug-in buffered must not depend on the library staying loaded.
  std::fflush(stdout);
  dlclose(library);
}
