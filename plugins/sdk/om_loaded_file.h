// A file loaded through the host's LoadFile, handed back with FreeFile when
// released or when the command is left in any way (a fatal exit in a test
// harness unwinds through it too). FreeFile only releases memory and never
// fails, so the destructor never ends the process or throws.
#pragma once
#include <cstdint>

#include "om_host.h"

struct LoadedFile {
  HostServices* host;
  char* buffer = nullptr;
  uint32_t size = 0;

  // Loads the file; a file that cannot be read ends the process in LoadFile.
  LoadedFile(HostServices* services, const char* path) : host(services) { size = host->LoadFile(path, &buffer); }
  ~LoadedFile() { Release(); }
  LoadedFile(const LoadedFile&) = delete;
  LoadedFile& operator=(const LoadedFile&) = delete;

  // Gives the buffer back early, once everything needed has been copied out.
  void Release() {
    if (buffer) host->FreeFile(buffer);
    buffer = nullptr;
  }
};
