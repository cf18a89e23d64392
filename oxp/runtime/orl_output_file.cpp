/*
 * Implements the OutputFile life cycle. Open makes a temporary file beside the target, or opens a
 * non-regular target directly; Write and Stream() fill it, Finish flushes and closes it, and
 * Commit renames it over the target. Creating, renaming and removing the temporary file each
 * happen with the removal signals held, together with adding or cancelling its pending-removal
 * entry, and every failure after creation ends in Discard.
 */
#include "orl_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "orl_pending_removals.h"

namespace OXP {
namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// Regular files get the permissions a plain create would give them.
mode_t CreationMode() {
  // umask() can only be read by setting it, so it is set to 0 and restored; a mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string targetPath) : target_(std::move(targetPath)) {}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

bool OutputFile::Open(std::string* error) {
  struct stat existing;
  // A missing target or a regular file goes through a temporary file. A folder is refused with
  // EISDIR, and any other existing kind is opened directly, leaving temporary_ empty so Commit
  // does no rename.
  if (stat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) {
      *error = SystemReason(EISDIR);
      return false;
    }
    stream_ = std::fopen(target_.c_str(), "wb");
    if (!stream_) *error = SystemReason(errno);
    return stream_ != nullptr;
  }
  const size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // For "out/a.dpm" the pattern is "out/.a.dpm.tmp.XXXXXX". mkstemp replaces the X's in place, so
  // pattern then holds the real name, and it sits in the target's folder so that rename() stays on
  // one file system.
  std::string pattern = folder + "." + name + ".tmp.XXXXXX";
  int fd;
  {
    RemovalSignalsHeld held;  // the file exists only with its pending removal
    fd = mkstemp(pattern.data());
    if (fd < 0) {
      *error = SystemReason(errno);
      return false;
    }
    removal_ = AddPendingRemoval(pattern, RemovalKind::kFile);
    if (removal_ < 0) {
      close(fd);
      unlink(pattern.c_str());
      *error = "too many output files at once";
      return false;
    }
  }
  temporary_ = pattern;
  if (fchmod(fd, CreationMode()) != 0 || !(stream_ = fdopen(fd, "wb"))) {
    *error = SystemReason(errno);
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (!stream_ || failed_) return false;
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    failed_ = true;
    writeError_ = errno ? errno : EIO;
  }
  return !failed_;
}

bool OutputFile::Finish(std::string* error) {
  if (finished_) return true;
  if (!stream_) {
    *error = "not open";
    return false;
  }
  // The first failure wins: a failed write, then the stream's error flag, then fflush, then
  // fclose. The stream is closed whatever happens.
  int reason = 0;
  if (failed_) reason = writeError_;
  if (reason == 0 && std::ferror(stream_)) reason = EIO;
  if (std::fflush(stream_) != 0 && reason == 0) reason = errno;
  if (std::fclose(stream_) != 0 && reason == 0) reason = errno;
  stream_ = nullptr;
  if (reason != 0) {
    *error = SystemReason(reason);
    Discard();
    return false;
  }
  finished_ = true;
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (!Finish(error)) return false;
  if (!temporary_.empty()) {
    RemovalSignalsHeld held;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      *error = SystemReason(errno);
      Discard();
      return false;
    }
    CancelPendingRemoval(removal_);
    removal_ = -1;
    temporary_.clear();
  }
  committed_ = true;
  return true;
}

void OutputFile::Discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  // Resetting finished_ makes a later Commit fail with "not open" instead of renaming a file that
  // is already removed.
  finished_ = false;
  if (!temporary_.empty()) {
    RemovalSignalsHeld held;
    unlink(temporary_.c_str());
    CancelPendingRemoval(removal_);
    removal_ = -1;
    temporary_.clear();
  }
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
  OutputFile file(path);
  if (!file.Open(error)) return false;
  file.Write(data, size);  // a failed write is reported by Commit
  return file.Commit(error);
}

}  // namespace OXP
