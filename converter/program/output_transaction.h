// The outputs of one run, written together: each goes to a temporary file
// beside its target, and only when every output is complete are they renamed
// into place. Folders made for them are removed again (when still empty)
// unless the run succeeded, so a failed run leaves nothing behind.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_paths.h"
#include "orl_output_file.h"

namespace ORVA {

// One output of the run: its name as the user wrote it and its temporary file.
struct Output {
  Output(std::string displayName, std::string path) : name(std::move(displayName)), file(std::move(path)) {}
  std::string name;
  OXP::OutputFile file;
  uint64_t size = 0;
};

class OutputTransaction {
 public:
  // `root`: the working directory with a final '/'; `input`: the input file,
  // which no output may replace.
  OutputTransaction(std::string root, const FileIdentity& input) : root_(std::move(root)), input_(input) {}
  OutputTransaction(const OutputTransaction&) = delete;
  OutputTransaction& operator=(const OutputTransaction&) = delete;
  ~OutputTransaction();

  // Opens the temporary file of an output, refusing a name that is the input
  // file (replacing it would destroy the model being converted) or another
  // output of this run (one would overwrite the other).
  Output& Add(const std::string& displayName);
  // The whole text of `output`; a failed write is reported by Commit.
  void WriteText(Output& output, const std::string& text);
  // Every output is flushed before the first is renamed into place, so a full
  // disk or a failed device leaves all targets as they were.
  void Commit();

  const std::vector<std::unique_ptr<Output>>& Outputs() const { return outputs_; }

 private:
  // Makes every missing folder of `folder` (a path ending in '/').
  void MakeFolders(const std::string& folder);

  std::string root_;
  FileIdentity input_;
  std::vector<std::string> folders_;  // made by this run, outermost first
  bool keepFolders_ = false;
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace ORVA
