/*
 * Implements a file stream over a C FILE. Reads, writes and seeks pass straight to the C library,
 * GetSize returns the stored size_, and destruction closes the file.
 */
#include "orl_file_system.h"

namespace OXP {

orlFileStream::~orlFileStream() = default;

uint32_t orlCFSFileStream::GetSize() { return size_; }

orlCFSFileStream::~orlCFSFileStream() { std::fclose(file_); }

uint32_t orlCFSFileStream::Read(void* buffer, uint32_t count) {
  // Returns the bytes actually read, which is fewer than count at the end of the file or after an
  // error.
  return static_cast<uint32_t>(std::fread(buffer, 1, count, file_));
}

uint32_t orlCFSFileStream::Write(const void* buffer, uint32_t count) {
  return static_cast<uint32_t>(std::fwrite(buffer, 1, count, file_));
}

// Moves relative to the current position and returns fseek's result, 0 on success.
int orlCFSFileStream::Skip(int32_t offset) { return std::fseek(file_, offset, SEEK_CUR); }

// ftell's -1 on failure becomes 0xFFFFFFFF through the cast.
uint32_t orlCFSFileStream::Tell() { return static_cast<uint32_t>(std::ftell(file_)); }

int orlCFSFileStream::Seek(uint32_t offset) {
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET);
}

bool orlCFSFileStream::IsValid() { return true; }

void orlCFSFileStream::Hint(uint32_t) {}

}  // namespace OXP
