// Writes projects as OXPMedia containers. Each project is serialized twice
// through the same routine: a measuring pass that only counts bytes and so
// assigns every record its position and length, then a writing pass that
// emits the bytes with those numbers filled in.
#pragma once
#include <cstdint>
#include <vector>

#include "om_project.h"

// Receives the serialized bytes; position counts every byte emitted so far.
struct ContainerSink {
  uint64_t position;
  void (*emit)(ContainerSink* sink, const uint8_t* bytes, uint32_t count);  // null: only count
  void* context;
};

// Emits the whole container of the project through the sink.
void SerializeProject(MediaProject* project, ContainerSink* sink);

// Measures the project and returns its file size, ending the process with a
// message when the container would pass 4 GiB.
uint64_t MeasureProject(MediaProject* project);

// Writes every project of the active session, newest first, each to its
// output file through a temporary file that is renamed into place once
// complete. First every project is checked: one whose output is the script or
// a file a command of the run loaded (same device and inode) ends the run with
// "[%i] Project %s would overwrite the input file %s\n" before anything is
// written. A file that cannot be created: "Could not open %s\n"; a failed write
// or close: "Could not write %s\n", and an earlier file of that name stays as
// it was; both with the system's reason on a detail line, and exit 1.
void WriteAllProjects();

// The container bytes of one project, for tests and fuzz harnesses.
std::vector<uint8_t> SerializeProjectToBytes(MediaProject* project);
