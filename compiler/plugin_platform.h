// Where plug-ins live and how they are loaded on this platform: the file
// "plugins/om_<command>.so" in the program's directory, opened with dlopen for
// one call of its OMCommand export and closed right after.
#pragma once
#include "om_host.h"

// Sets the plug-in directory from the program path (the zeroth argument): the
// path up to its last ':', '/' or '\\', or the directory of the running
// executable when it has none. False when the path does not fit the 4096-byte
// plug-in path buffer.
bool SetPluginDirectory(const char* programPath);

// Loads the command's plug-in, calls OMCommand and unloads it. A missing
// library or export prints the error for the word's line and ends the process.
void RunPluginCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args);
