#include "output_transaction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "messages.h"

namespace ORVA {

OutputTransaction::~OutputTransaction() {
  // The outputs (and their temporary files) go first, then the folders.
  outputs_.clear();
  if (keepFolders_) return;
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) rmdir(it->c_str());
}

void OutputTransaction::MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (mkdir(prefix.c_str(), 0777) == 0) folders_.push_back(prefix);
  }
}

Output& OutputTransaction::Add(const std::string& displayName) {
  const std::string path = IsAbsolute(displayName) ? displayName : root_ + displayName;
  const FileIdentity existing = IdentityOf(path);
  if (SameFile(existing, input_)) Fail(OpenForOutputMessage(displayName), "it is the input file");
  for (const std::unique_ptr<Output>& earlier : outputs_) {
    if (earlier->file.TargetPath() == path || SameFile(existing, IdentityOf(earlier->file.TargetPath())))
      Fail(OpenForOutputMessage(displayName), "it is also the output " + earlier->name);
  }
  const std::string name = LastComponent(displayName);
  if (name.empty() || name == "." || name == "..") Fail(OpenForOutputMessage(displayName), "not a file name");
  MakeFolders(FolderOf(path));
  outputs_.push_back(std::make_unique<Output>(displayName, path));
  std::string error;
  if (!outputs_.back()->file.Open(&error)) Fail(OpenForOutputMessage(displayName), error);
  return *outputs_.back();
}

void OutputTransaction::WriteText(Output& output, const std::string& text) {
  output.file.Write(text.data(), text.size());
  output.size = text.size();
}

void OutputTransaction::Commit() {
  for (const std::unique_ptr<Output>& output : outputs_) {
    std::FILE* stream = output->file.Stream();
    errno = 0;
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream))
      Fail(WriteMessage(output->name), SystemReason(errno ? errno : EIO));
  }
  for (const std::unique_ptr<Output>& output : outputs_) {
    std::string error;
    if (!output->file.Commit(&error)) Fail(WriteMessage(output->name), error);
  }
  keepFolders_ = true;
}

}  // namespace ORVA
