// Where plug-ins live and how they are loaded on this platform: the file
// "plugins/om_<command>.so" in the program's directory, opened with dlopen for
// one call of its OMCommand export and closed right after.
#pragma once
#include <cstdio>
#include <string>

#include "om_host.h"

// The plug-in folder of one compiler session, and the output of a plug-in
// call held back while the session runs quietly.
class PluginFolder {
 public:
  // Takes the directory of the running executable with every symbolic link
  // resolved (/proc/self/exe), so omedia started through a link, by its path
  // or through PATH, finds the plug-ins beside the program the link points
  // to; when the executable cannot be named, the directory part of the
  // program path (the zeroth argument). False when the directory does not fit
  // the 4096-byte limit of a plug-in path.
  bool SetFromProgramPath(const char* programPath);

  // The same with the executable's path given: null when it is not known.
  // The directory is the path up to its last ':', '/' or '\\' (empty when
  // there is none: the working directory).
  bool SetFromPaths(const char* executablePath, const char* programPath);

  // The folder searched for plug-ins, e.g. "/opt/om/bin/plugins/".
  std::string Folder() const;

  // The library file of a command word; false when the path would pass the limit.
  bool LibraryPath(const char* word, std::string* path) const;

  // Quiet: a plug-in's progress lines (its "   --- " banner and option echoes)
  // are dropped; its warnings and refusals still print, and a command that
  // ends the run shows everything it printed.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }

  // Standard output of the running plug-in call goes to a temporary file while
  // quiet; Release puts standard output back and prints what is kept.
  void HoldOutput();
  void ReleaseOutput(bool commandFinished);

 private:
  std::string directory_;  // the program directory, separator included; may be empty
  bool quiet_ = false;
  int savedOutput_ = -1;   // the real standard output while a call's output is held
  std::FILE* held_ = nullptr;
};

// Sets the active session's plug-in folder (see PluginFolder::SetFromProgramPath).
bool SetPluginDirectory(const char* programPath);

// Loads the command's plug-in, calls OMCommand and unloads it. A missing
// library prints "[%i] Plug-in for command %s not found\n" followed by the
// folder searched; a library file that is there but does not load prints
// "[%i] Plug-in for command %s could not be loaded\n" followed by the loader's
// reason; a library without the export prints "[%i] Command plug-in invalid\n".
// Each ends the process.
void RunPluginCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args);

// Registered with atexit by the program: when a plug-in call ends the process
// while its output is held, prints that output in full.
void ReleaseHeldOutputAtExit();
