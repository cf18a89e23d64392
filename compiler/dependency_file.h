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
// replace the script, a file a command loaded or one of the run's containers:
// "Dependency file %s would overwrite the input file %s\n" or "... the container %s\n".
void RefuseDependencyFileOverRunFiles(CompilerSession& session, const char* path);

// Writes the rules to path through a temporary file renamed into place. A
// failure prints "Could not write %s\n" with the reason on a detail line and
// ends the run with exit status 1; an earlier file of that name stays as it was.
void WriteDependencyFile(CompilerSession& session, const char* path);
