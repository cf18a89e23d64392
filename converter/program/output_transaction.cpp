#include "output_transaction.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "file_paths.h"
#include "messages.h"

namespace ORVA {

namespace {

// True when `path` is a regular file holding exactly `bytes`.
bool FileHolds(const std::string& path, const std::string& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  struct stat info;
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) != bytes.size())
    return false;
  std::string held(bytes.size(), '\0');
  return std::fread(held.data(), 1, held.size(), file.get()) == held.size() && held == bytes;
}

// The folder of an output as the user wrote it, for messages.
std::string DisplayFolder(const std::string& displayName) {
  const std::string folder = FolderOf(displayName);
  if (folder.empty()) return ".";
  return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

OutputTransaction::~OutputTransaction() {
  // The outputs (and their temporary files) go first, then the folders.
  outputs_.clear();
  folders_.RemoveMade();
}

Output& OutputTransaction::Add(const std::string& displayName, Rewrite rewrite) {
  const std::string path = IsAbsolute(displayName) ? displayName : root_ + displayName;
  const OXP::PathIdentity target = OXP::IdentifyPath(path);
  if (input_.exists && OXP::IsFile(target, input_.device, input_.inode))
    Fail(OpenForOutputMessage(displayName), "it is the input file");
  for (const std::unique_ptr<Output>& earlier : outputs_)
    if (OXP::SameFile(target, earlier->target))
      Fail(OpenForOutputMessage(displayName), "it is also the output " + earlier->name);
  const std::string name = LastComponent(displayName);
  if (name.empty() || name == "." || name == "..") Fail(OpenForOutputMessage(displayName), "not a file name");
  std::string failedFolder, error;
  // Relative names are made below the working directory, which is root_.
  if (!folders_.MakeFoldersAbove(displayName, &failedFolder, &error))
    Fail(OpenForOutputMessage(displayName), "could not create the folder " + failedFolder + ": " + error);
  outputs_.push_back(std::make_unique<Output>(displayName, path, rewrite));
  Output& output = *outputs_.back();
  output.target = target;
  if (!output.file.Open(&error)) {
    // A target that is there and no regular file (a folder, a device) is
    // the reason itself; otherwise the temporary file could not be made in
    // the folder.
    struct stat info;
    const bool special = stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    if (!special) error = "could not create a file in the folder " + DisplayFolder(displayName) + ": " + error;
    Fail(OpenForOutputMessage(displayName), error);
  }
  return output;
}

void OutputTransaction::WriteText(Output& output, const std::string& text) {
  output.file.Write(text.data(), text.size());
  output.size = text.size();
  if (output.rewrite == Rewrite::kWhenChanged) output.text = text;
}

void OutputTransaction::Commit() {
  for (const std::unique_ptr<Output>& output : outputs_) {
    std::FILE* stream = output->file.Stream();
    errno = 0;
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream))
      Fail(WriteMessage(output->name), SystemReason(errno ? errno : EIO));
  }
  for (const std::unique_ptr<Output>& output : outputs_)
    output->unchanged = output->rewrite == Rewrite::kWhenChanged && FileHolds(output->file.TargetPath(), output->text);
  for (const std::unique_ptr<Output>& output : outputs_) {
    std::string error;
    if (output->unchanged)
      output->file.Discard();
    else if (!output->file.Commit(&error))
      Fail(WriteMessage(output->name), error);
  }
  folders_.Keep();
}

}  // namespace ORVA
