// Writes one output file so that a failed run never damages what was there:
// the bytes go to a temporary file in the target's folder, and only Commit()
// renames it over the target, after every write, the flush and the close
// succeeded. Destroying an uncommitted OutputFile removes the temporary file,
// and so does the process being interrupted or exiting while it is pending
// (orl_pending_removals.h). A run with several outputs calls Finish() on each
// and commits them only when every one is complete. A target that exists and
// is not a regular file (a device such as /dev/null or /dev/full, a pipe) is
// written directly: there is nothing to replace.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace OXP {

class OutputFile {
 public:
  explicit OutputFile(std::string targetPath);
  ~OutputFile();  // discards the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file; false with the system's reason in *error.
  bool Open(std::string* error);
  // The open stream for writers that print; null before Open or after Commit.
  FILE* Stream() { return stream_; }
  // Appends bytes; false (and the file is spoiled) on a short write.
  bool Write(const void* data, size_t size);
  // Flushes and closes, keeping the complete temporary file for Commit; false
  // with the reason in *error, and then the temporary file is gone.
  bool Finish(std::string* error);
  // Finishes when not done yet and renames into place; false with the reason
  // in *error, and then the temporary file is gone and the target untouched.
  bool Commit(std::string* error);
  // Removes the temporary file now; the target stays as it was.
  void Discard();

  const std::string& TargetPath() const { return target_; }

 private:
  std::string target_;
  std::string temporary_;  // empty when writing the target directly
  int removal_ = -1;       // the temporary file's pending-removal ticket
  FILE* stream_ = nullptr;
  bool finished_ = false;
  bool failed_ = false;
  int writeError_ = 0;  // errno of the first failed write
  bool committed_ = false;
};

// Writes the whole buffer to path through an OutputFile.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace OXP
