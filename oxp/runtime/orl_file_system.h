// The converter reaches files only through these abstractions. orlCFSFileSystem
// maps names below a root directory (prepended as is, no separator added) onto
// buffered standard files: reading falls back to root + "idassets/" + name,
// creating makes the missing directories of the name first. The file system
// never throws: it answers null or false when a file cannot be opened.
#pragma once
#include <cstdint>
#include <cstdio>

#include "orl_string.h"

namespace OXP {

class orlFileStream {
 public:
  virtual uint32_t GetSize() = 0;  // measured once when the stream was made
  virtual ~orlFileStream();
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;  // bytes read
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;  // bytes written
  virtual int Skip(int32_t offset) = 0;  // relative move; 0 on success
  virtual uint32_t Tell() = 0;
  virtual int Seek(uint32_t offset) = 0;  // move from the start; 0 on success
  virtual bool IsValid() = 0;
  virtual void Hint(uint32_t value) = 0;
};

class orlFileSystem {
 public:
  // A new stream the caller owns, or null. Both modes need an existing file.
  virtual orlFileStream* OpenFile(const orlString& name, bool writable) = 0;
  virtual bool FileExists(const orlString& name) = 0;
  // A new, empty stream for writing (created or truncated), or null.
  virtual orlFileStream* CreateFile(const orlString& name) = 0;

 protected:
  // Not deleted through this interface; the owner destroys the concrete object.
  ~orlFileSystem() = default;
};

// A stream over one open buffered file, which it owns and closes.
class orlCFSFileStream : public orlFileStream {
 public:
  orlCFSFileStream(std::FILE* file, uint32_t size) : file_(file), size_(size) {}
  orlCFSFileStream(const orlCFSFileStream&) = delete;
  orlCFSFileStream& operator=(const orlCFSFileStream&) = delete;

  uint32_t GetSize() override;
  ~orlCFSFileStream() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  int Skip(int32_t offset) override;
  uint32_t Tell() override;  // 0xFFFFFFFF when the position cannot be told
  int Seek(uint32_t offset) override;
  bool IsValid() override;
  void Hint(uint32_t value) override;

 private:
  std::FILE* file_;
  uint32_t size_;
};

class orlCFSFileSystem : public orlFileSystem {
 public:
  explicit orlCFSFileSystem(const char* root);
  orlFileStream* OpenFile(const orlString& name, bool writable) override;
  bool FileExists(const orlString& name) override;
  orlFileStream* CreateFile(const orlString& name) override;
  const orlString& Root() const { return root_; }

 private:
  orlString root_;
};

}  // namespace OXP
