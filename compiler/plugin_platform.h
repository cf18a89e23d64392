// Where plug-ins live and how they are loaded on this platform: the file
// "plugins/om_<command>.so" in the program's directory, opened with dlopen for
// one call of its OMCommand export and closed right after.
#pragma once
#include <string>

#include "om_host.h"

// The plug-in folder of one compiler session.
class PluginFolder {
 public:
  // Takes the directory from the program path (the zeroth argument): the path
  // up to its last ':', '/' or '\\', or the directory of the running executable
  // when it has none. False when the path does not fit the 4096-byte limit of
  // a plug-in path.
  bool SetFromProgramPath(const char* programPath);

  // The folder searched for plug-ins, e.g. "/opt/om/bin/plugins/".
  std::string Folder() const;

  // The library file of a command word; false when the path would pass the limit.
  bool LibraryPath(const char* word, std::string* path) const;

 private:
  std::string directory_;  // the program directory, separator included; may be empty
};

// Sets the active session's plug-in folder (see PluginFolder::SetFromProgramPath).
bool SetPluginDirectory(const char* programPath);

// Loads the command's plug-in, calls OMCommand and unloads it. A missing
// library or export prints the error for the word's line and ends the process.
void RunPluginCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args);

