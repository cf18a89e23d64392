// The outputs of one run, written together: each goes to a temporary file
// beside its target, and only when every output is complete are they renamed
// into place. Folders made for them are removed again (when still empty)
// unless the run succeeded, so a failed run leaves nothing behind; the
// temporary files and the folders are also removed when the run is ended by
// SIGINT, SIGTERM or SIGHUP (orl_pending_removals.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orl_output_file.h"
#include "orl_output_folders.h"
#include "orl_path_identity.h"

namespace ORVA {

// When an output replaces its target: always (the DPM), or only when its
// bytes differ from the target's (the side files, which game code includes:
// an unchanged file keeps its time stamp, so nothing is compiled again).
enum class Rewrite { kAlways, kWhenChanged };

// One output of the run: its name as the user wrote it and its temporary file.
struct Output {
  Output(std::string displayName, std::string path, Rewrite rule)
      : name(std::move(displayName)), file(std::move(path)), rewrite(rule) {}
  std::string name;
  OXP::OutputFile file;
  OXP::PathIdentity target;  // the file the output replaces, as found when it was added
  Rewrite rewrite;
  std::string text;  // for kWhenChanged: the bytes written
  uint64_t size = 0;
  bool unchanged = false;  // after Commit: the target already held these bytes and was left alone
};

class OutputTransaction {
 public:
  // `root`: the working directory with a final '/'; `input`: the input file,
  // which no output may replace.
  OutputTransaction(std::string root, const OXP::PathIdentity& input) : root_(std::move(root)), input_(input) {}
  OutputTransaction(const OutputTransaction&) = delete;
  OutputTransaction& operator=(const OutputTransaction&) = delete;
  ~OutputTransaction();

  // Makes the missing folders above the output and opens its temporary file,
  // refusing a name that is the input file (however spelt: replacing it would
  // destroy the model being converted) or another output of this run (one
  // would overwrite the other).
  Output& Add(const std::string& displayName, Rewrite rewrite = Rewrite::kAlways);
  // The whole text of `output`; a failed write is reported by Commit.
  void WriteText(Output& output, const std::string& text);
  // Every output is flushed before the first is renamed into place, so a full
  // disk or a failed device leaves all targets as they were.
  void Commit();

  const std::vector<std::unique_ptr<Output>>& Outputs() const { return outputs_; }

 private:
  std::string root_;
  OXP::PathIdentity input_;
  OXP::OutputFolders folders_;  // made by this run
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace ORVA
