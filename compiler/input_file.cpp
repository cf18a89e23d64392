// LoadFile and FreeFile: a command's input file read whole into a buffer the
// command owns. Reading (rather than mapping the file) gives the command a
// copy that nothing outside the process can change: a file that another
// program shortens while it is read is refused here, and one changed after
// it was read is parsed as it was read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler_session.h"
#include "host_services.h"
#include "large_block.h"
#include "om_fatal.h"

namespace {

constexpr char kBecameShorter[] = "the file became shorter while it was read";
// read() moves at most about 2 GiB per call on Linux; smaller calls cost nothing.
constexpr size_t kReadLimit = size_t{1} << 30;

// "Could not open <path>" with the reason on the detail line.
om::Error Refusal(const char* path, const char* reason) {
  return OmError(std::string("Could not open ") + path, reason);
}

// "Could not open <path>" with the reason, and for a relative path that is not
// there the folder it was looked up in: a script run from another folder
// reads its inputs from the working directory, not from the script's folder.
[[noreturn]] void Refuse(const char* path, int error) {
  om::Error refusal = Refusal(path, std::strerror(error));
  refusal.hint = om::MissingRelativePathHint(path, error);
  OmFail(refusal);
}

// Room for size bytes and the terminator. A large buffer is laid on huge pages
// where the system allows it: filling a fresh buffer page by page otherwise
// costs more than copying the bytes into it.
char* AllocateBuffer(size_t size) { return static_cast<char*>(AllocateLargeBlock(size + 1)); }

// Closes the descriptor on every way out, the fatal ones included.
struct Descriptor {
  int fd;
  ~Descriptor() { close(fd); }
};

}  // namespace

uint32_t LoadFile(const char* path, char** buffer) {
  const Descriptor file{open(path, O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) Refuse(path, errno);
  struct stat info;
  if (fstat(file.fd, &info) != 0) Refuse(path, errno);
  if (S_ISDIR(info.st_mode)) Refuse(path, EISDIR);
  if (!S_ISREG(info.st_mode)) OmFail(Refusal(path, "not a regular file"));
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > UINT32_MAX) OmFail(Refusal(path, "larger than 4 GiB"));
  const size_t size = static_cast<size_t>(info.st_size);
  char* bytes = AllocateBuffer(size);
  if (!bytes) OmFail(OmError("Out of memory"));
  size_t got = 0;
  while (got < size) {
    const ssize_t count = read(file.fd, bytes + got, std::min(size - got, kReadLimit));
    if (count > 0) {
      got += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // Only bytes that were read may be parsed: a short file is refused whole.
    const int error = count < 0 ? errno : 0;
    std::free(bytes);
    OmFail(Refusal(path, error ? std::strerror(error) : kBecameShorter));
  }
  bytes[size] = 0;
  ActiveSession().RecordLoad(path, info);
  *buffer = bytes;
  return static_cast<uint32_t>(size);
}

void FreeFile(char* buffer) { std::free(buffer); }
