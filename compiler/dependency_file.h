// The dependency file omedia writes for build systems: one Makefile rule per
// project written, "<container>: <script> <every file its commands loaded>",
// in script order, each path as the run saw it. Make and Ninja read it alike.
#pragma once
#include <string>

class CompilerSession;

// The path written for Make and Ninja: a space or tab gets a backslash (and
// the backslashes right before it are doubled), '#' and ':' get a backslash,
// '$' becomes "$$". False for a path holding a line break, which neither
// tool can read back.
bool EscapeDependencyPath(const std::string& path, std::string* escaped);

// The rules of every project of the session, oldest first; false when a path
// cannot be written.
bool DependencyRules(CompilerSession& session, std::string* rules);

// Ends the run before anything is written when the dependency file would
// replace the script, a file a command loaded or one of the run's containers,
// however the paths are spelt: "Dependency file %s would overwrite the input
// file %s\n" or "... the container %s\n".
void RefuseDependencyFileOverRunFiles(CompilerSession& session, const char* path);

// The text of the dependency file at path. A path the file cannot hold ends
// the run with "Could not write %s\n" and the reason on a detail line.
std::string DependencyFileText(CompilerSession& session, const char* path);
