// Everything a successful run writes, written as one step: every project's
// container (newest first) and, when asked for, the dependency file.
//
// First every refusal is made, before a file or folder is touched: a
// container over the script or a file a command loaded ("[%i] Project %s
// would overwrite the input file %s\n"), a dependency file over one of the
// run's files (dependency_file.h), a path a dependency file cannot hold, a
// project too large for a container. Then the missing folders are made (the
// --output-dir folder, folders in container names, the dependency file's
// folder), each output is written completely to a temporary file beside its
// target, and only when every one is complete are they renamed into place.
// A failure up to then leaves every earlier file as it was; the temporary
// files and the folders the run made are removed (also when the process is
// interrupted). Failures end the run with exit status 1:
//   "Could not create the folder %s\n" with the reason, naming the folder that failed;
//   "Could not open %s\n" with the reason when a container cannot be created;
//   "Could not write %s\n" with the reason when an output cannot be completed
//   or renamed, or the dependency file cannot be created.
#pragma once

class CompilerSession;

// depfile: the dependency file's path, or null for none.
void WriteRunOutputs(CompilerSession& session, const char* depfile);
