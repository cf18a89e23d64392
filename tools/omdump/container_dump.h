// Decodes an opened container into a ContainerDump through the runtime
// library's reader: header, table of contents, hint records and the record
// tree with a summary of every known resource type.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dump_model.h"
#include "orl_media_container.h"

// Child records nested deeper than this are not shown (a crafted file can nest
// records as deep as its size allows).
inline constexpr uint32_t kDumpDepthLimit = 64;

// When the container's structure (record lengths, table of contents, hint
// records) breaks, the dump holds what was read before, and `stopped` with
// the error that stopped it. A record whose data does not fit its type's
// layout is kept, with the reader's message in summaryError.
ContainerDump DumpContainer(OXP::orlMediaContainer& container, uint32_t fileSize);

// Opens bytes as a container and dumps it. When the file's head (id,
// version, string table) is broken the dump is headBroken and stopped, with
// the head's figures read before the fault; throws orlException only for
// bytes larger than a container can be.
ContainerDump DumpContainerBytes(const std::vector<uint8_t>& bytes, const std::string& fileName);
