// Test-only interposer, preloaded into omedia (LD_PRELOAD): shortens one file
// at the moment the program first reads it, as another program truncating
// the file while omedia reads or parses it would, but at a chosen point
// instead of by chance.
//   OM_SHORTEN_FILE  the file (any spelling of it: compared by identity)
//   OM_SHORTEN_TO    its new length in bytes
//   OM_SHORTEN_WHEN  "before" the first read of it returns any byte, or
//                    "after" that read has returned
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

bool gDone = false;

bool IsTheFile(int descriptor, const char* path) {
  struct stat open;
  struct stat named;
  return fstat(descriptor, &open) == 0 && stat(path, &named) == 0 && S_ISREG(open.st_mode) &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t count) {
  static const ReadFunction realRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  const char* path = std::getenv("OM_SHORTEN_FILE");
  const char* length = std::getenv("OM_SHORTEN_TO");
  const char* when = std::getenv("OM_SHORTEN_WHEN");
  if (gDone || !path || !length || !when || !IsTheFile(descriptor, path)) return realRead(descriptor, buffer, count);
  gDone = true;
  const off_t newLength = static_cast<off_t>(std::strtoll(length, nullptr, 10));
  const bool before = std::strcmp(when, "before") == 0;
  if (before && truncate(path, newLength) != 0) std::abort();
  const ssize_t got = realRead(descriptor, buffer, count);
  if (!before && truncate(path, newLength) != 0) std::abort();
  return got;
}
