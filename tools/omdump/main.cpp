// omdump [--json] <file.omdl>: shows what a compiled container holds: the
// header, the table of contents, the hint groups and the record tree with a
// decoded summary of every known resource type.
//
// Exit status 0 when everything was shown; 1 when the file cannot be read or
// the container is broken (only the reader's message is printed, on standard
// error) or when some record's data does not fit its type's layout (the dump
// is printed with those records marked); 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "container_dump.h"
#include "orl_exceptions.h"
#include "reports.h"

namespace {

const char kUsage[] = "Usage: omdump [--json] <file.omdl>\n";

// Reads the whole file; false when it cannot be opened or read, or is larger
// than a container can be.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, std::string* error) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    *error = "Could not open " + std::string(path);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (bytes->size() + got > UINT32_MAX) {
      std::fclose(file);
      *error = "File too large for a container: " + std::string(path);
      return false;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) *error = "Could not read " + std::string(path);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0 && !json) {
      json = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!path && argv[i][0] != '-') {
      path = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!path) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, &bytes, &error)) {
    std::fprintf(stderr, "omdump: %s\n", error.c_str());
    return 1;
  }
  ContainerDump dump;
  try {
    dump = DumpContainerBytes(bytes, path);
  } catch (const OXP::orlException& e) {
    std::fprintf(stderr, "omdump: %s: %s\n", path, e.Message());
    return 1;
  }
  const std::string report = json ? RenderJson(dump) : RenderText(dump);
  std::fwrite(report.data(), 1, report.size(), stdout);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "omdump: could not write the report\n");
    return 1;
  }
  if (dump.malformedRecords > 0) {
    std::fprintf(stderr, "omdump: %s: %u record(s) whose data does not fit their layout\n", path,
                 dump.malformedRecords);
    return 1;
  }
  return 0;
}
