// Writes projects as OXPMedia containers. Each project is serialized twice
// through the same routine: a measuring pass that only counts bytes and so
// assigns every record its position and length, then a writing pass that
// emits the bytes with those numbers filled in.
#pragma once
#include <cstdint>
#include <vector>

#include "om_project.h"
#include "orl_output_file.h"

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

// Streams the container of the project into the open output file. A failed
// write is reported when the file is finished; a container that would pass
// 4 GiB ends the run as MeasureProject does.
void WriteProjectTo(MediaProject* project, OXP::OutputFile* file);

// The container bytes of one project, for tests and fuzz harnesses.
std::vector<uint8_t> SerializeProjectToBytes(MediaProject* project);
