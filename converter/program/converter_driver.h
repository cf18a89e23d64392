// The omrf2dpm program: reads the command line (command_line.h) and the input
// (input_file.h), converts it (conversion.h) and writes the outputs together
// (output_transaction.h), each message and exit status as messages.h gives.
#pragma once

namespace ORVA {

// Runs one command line; answers the exit status (0, or 255 after a
// message). Keeps no state between calls.
int RunConverter(int argc, char** argv);

}  // namespace ORVA
