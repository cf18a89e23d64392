// A file loaded through the host's LoadFile, handed back with FreeFile when
// released or when the command is left in any way (a fatal exit in a test
// harness unwinds through it too).
#pragma once
#include <cstdint>

#include "om_host.h"

struct Md5LoadedFile {
  HostServices* host;
  char* buffer = nullptr;
  uint32_t size = 0;

  // Loads the file; a file that cannot be read ends the process in LoadFile.
  Md5LoadedFile(HostServices* services, const char* path) : host(services) { size = host->LoadFile(path, &buffer); }
  ~Md5LoadedFile() { Release(); }
  Md5LoadedFile(const Md5LoadedFile&) = delete;
  Md5LoadedFile& operator=(const Md5LoadedFile&) = delete;

  // Gives the buffer back early, once everything needed has been copied out.
  void Release() {
    if (buffer) host->FreeFile(buffer);
    buffer = nullptr;
  }
};
