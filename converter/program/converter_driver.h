// The omrf2dpm program: command line and options, where the input is read
// and the outputs go, the outputs written together (each to a temporary file
// renamed into place only when the whole run succeeded), and every message
// and exit status. Messages go to standard output, a detail line (seven
// spaces) after them; warnings and usage errors to standard error.
#pragma once

namespace ORVA {

// Runs one command line; answers the exit status (0, or 255 after a
// message). Keeps no state between calls.
int RunConverter(int argc, char** argv);

}  // namespace ORVA
