#include "plugin_platform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "compiler_session.h"
#include "om_fatal.h"

namespace {

constexpr size_t kPathLimit = 4096;  // bytes of a plug-in path, terminator included
const char kPluginPrefix[] = "plugins/om_";
const char kPluginSuffix[] = ".so";

// Length of the directory part of path, separator included; 0 when there is none.
size_t DirectoryLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == ':' || path[i] == '/' || path[i] == '\\') length = i + 1;
  return length;
}

}  // namespace

bool PluginFolder::SetFromProgramPath(const char* programPath) {
  char executable[kPathLimit];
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
  if (length + sizeof kPluginPrefix - 1 + 1 + sizeof kPluginSuffix > kPathLimit) return false;
  directory_.assign(directory, length);
  return true;
}

std::string PluginFolder::Folder() const { return directory_ + "plugins/"; }

bool PluginFolder::LibraryPath(const char* word, std::string* path) const {
  const size_t nameStart = directory_.size() + sizeof kPluginPrefix - 1;
  if (std::strlen(word) + sizeof kPluginSuffix > kPathLimit - nameStart) return false;
  *path = directory_ + kPluginPrefix + word + kPluginSuffix;
  return true;
}

bool SetPluginDirectory(const char* programPath) { return ActiveSession().Plugins().SetFromProgramPath(programPath); }

void RunPluginCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args) {
  PluginFolder& plugins = ActiveSession().Plugins();
  std::string path;
  void* library = plugins.LibraryPath(word->text, &path) ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!library) OmFatal("[%i] Plug-in for command %s not found\n", word->line, word->text);
  void* symbol = dlsym(library, "OMCommand");
  if (!symbol) OmFatal("[%i] Command plug-in invalid\n", word->line);
  OMCommandFunction command = reinterpret_cast<OMCommandFunction>(symbol);
  command(host, project, args);
  // Output the plug-in buffered must not depend on the library staying loaded.
  std::fflush(stdout);
  dlclose(library);
}

