#include "input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "file_paths.h"
#include "messages.h"

namespace ORVA {

namespace {

// Opens one candidate; the reason of a failure in *error.
std::FILE* OpenInputFile(const std::string& path, int* error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *error = errno;
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    *error = EISDIR;
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) *error = errno;
  return file;
}

}  // namespace

Input ReadInput(const std::string& root, const std::string& name) {
  int error = 0;
  std::FILE* file = nullptr;
  if (IsAbsolute(name)) {
    file = OpenInputFile(name, &error);
  } else {
    file = OpenInputFile(root + name, &error);
    if (!file) {
      int fallbackError = 0;
      file = OpenInputFile(root + "idassets/" + name, &fallbackError);
      // A file that exists but cannot be read says more than a missing one.
      if (!file && error == ENOENT) error = fallbackError;
    }
  }
  if (!file) {
    om::Error refusal;
    refusal.what = "Could not open " + name + " for input";
    refusal.why = SystemReason(error);
    // A relative name is looked up in the working folder, then in its idassets folder.
    refusal.hint = om::MissingRelativePathHint(name, error);
    if (!refusal.hint.empty()) refusal.hint += ", then from its idassets folder";
    Fail(refusal);
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  struct stat info;
  if (fstat(fileno(file), &info) != 0) Fail(OpenForInputMessage(name), SystemReason(errno));
  Input input;
  input.identity.exists = S_ISREG(info.st_mode);
  input.identity.device = info.st_dev;
  input.identity.inode = info.st_ino;
  // The image is addressed with 32-bit offsets.
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > UINT32_MAX)
    Fail(OpenForInputMessage(name), SystemReason(EFBIG));
  input.image.resize(static_cast<size_t>(info.st_size));
  if (!input.image.empty() && std::fread(input.image.data(), 1, input.image.size(), file) != input.image.size())
    Fail(OpenForInputMessage(name), SystemReason(std::ferror(file) ? EIO : ENODATA));
  return input;
}

}  // namespace ORVA
