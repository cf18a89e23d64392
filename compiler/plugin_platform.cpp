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
const char kDetailIndent[] = "       ";

// Length of the directory part of path, separator included; 0 when there is none.
size_t DirectoryLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == ':' || path[i] == '/' || path[i] == '\\') length = i + 1;
  return length;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// What a quiet run keeps of a command that returned: its warnings ("[line]
// Warning: ...") and other line-tagged messages, and the indented detail
// lines that follow any of these.
std::string KeptLines(const std::string& output) {
  std::string kept;
  bool keeping = false;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    const std::string line = output.substr(start, end - start);
    start = end;
    if (StartsWith(line, "[")) {
      keeping = true;
    } else if (!keeping || !StartsWith(line, kDetailIndent)) {
      keeping = false;
    }
    if (keeping) kept += line;
  }
  return kept;
}

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

}  // namespace

bool PluginFolder::SetFromProgramPath(const char* programPath) {
  char executable[kPathLimit];
  const ssize_t got = readlink("/proc/self/exe", executable, sizeof executable);
  // A path that fills the buffer may have been cut short: not usable.
  if (got <= 0 || static_cast<size_t>(got) >= sizeof executable) return SetFromPaths(nullptr, programPath);
  executable[got] = 0;
  return SetFromPaths(executable, programPath);
}

bool PluginFolder::SetFromPaths(const char* executablePath, const char* programPath) {
  const char* path = executablePath ? executablePath : programPath;
  const size_t length = DirectoryLength(path);
  // The directory, the prefix and at least a one-character command with the suffix must fit.
  if (length + sizeof kPluginPrefix - 1 + 1 + sizeof kPluginSuffix > kPathLimit) return false;
  directory_.assign(path, length);
  return true;
}

std::string PluginFolder::Folder() const { return directory_ + "plugins/"; }

bool PluginFolder::LibraryPath(const char* word, std::string* path) const {
  const size_t nameStart = directory_.size() + sizeof kPluginPrefix - 1;
  if (std::strlen(word) + sizeof kPluginSuffix > kPathLimit - nameStart) return false;
  *path = directory_ + kPluginPrefix + word + kPluginSuffix;
  return true;
}

void PluginFolder::HoldOutput() {
  if (!quiet_ || held_) return;
  std::fflush(stdout);
  std::FILE* held = std::tmpfile();
  if (!held) return;  // no temporary file: the call prints as usual
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fileno(held), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    std::fclose(held);
    return;
  }
  savedOutput_ = saved;
  held_ = held;
}

void PluginFolder::ReleaseOutput(bool commandFinished) {
  if (!held_) return;
  std::fflush(stdout);
  dup2(savedOutput_, STDOUT_FILENO);
  close(savedOutput_);
  savedOutput_ = -1;
  const std::string output = ReadAll(held_);
  std::fclose(held_);
  held_ = nullptr;
  const std::string shown = commandFinished ? KeptLines(output) : output;
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
}

bool SetPluginDirectory(const char* programPath) { return ActiveSession().Plugins().SetFromProgramPath(programPath); }

void RunPluginCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args) {
  PluginFolder& plugins = ActiveSession().Plugins();
  std::string path;
  void* library = plugins.LibraryPath(word->text, &path) ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!library) {
    // A file that is there but does not load (not a library, a missing
    // dependency, a foreign architecture): the loader's reason says which.
    const char* error = path.empty() ? nullptr : dlerror();
    if (error && access(path.c_str(), F_OK) == 0)
      OmFail(OmError(OmText("[%i] Plug-in for command %s could not be loaded", word->line, word->text), error));
    OmFail(OmError(OmText("[%i] Plug-in for command %s not found", word->line, word->text),
                   "Searched in " + plugins.Folder()));
  }
  void* symbol = dlsym(library, "OMCommand");
  if (!symbol) OmFail(OmError(OmText("[%i] Command plug-in invalid", word->line)));
  OMCommandFunction command = reinterpret_cast<OMCommandFunction>(symbol);
  plugins.HoldOutput();
  command(host, project, args);
  // Output the plug-in buffered must not depend on the library staying loaded.
  std::fflush(stdout);
  plugins.ReleaseOutput(true);
  dlclose(library);
}

void ReleaseHeldOutputAtExit() {
  // Exit paths all run inside main's binding; without one nothing is held.
  if (CompilerSession* session = BoundSession()) session->Plugins().ReleaseOutput(false);
}
