// The omrf2dpm program: command line, the four files of a run, the side-file
// openings and closing, and every message and exit status.
#pragma once

namespace ORVA {

// Runs one conversion; answers the exit status (0, or 255 after a message).
int RunConverter(int argc, char** argv);

}  // namespace ORVA
