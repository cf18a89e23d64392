#include "run_outputs.h"

#include <memory>
#include <string>
#include <vector>

#include "compiler_session.h"
#include "container_writer.h"
#include "dependency_file.h"
#include "om_fatal.h"
#include "orl_output_file.h"
#include "orl_output_folders.h"
#include "orl_path_identity.h"

namespace {

// Ends the run when a project's output is the script or a file that a command
// of the run loaded: the same file, however its path was spelt.
void RefuseToOverwriteInputs(CompilerSession& session, const MediaProject* project) {
  const std::string path = session.ContainerPath(project);
  const OXP::PathIdentity output = OXP::IdentifyPath(path);
  const auto check = [&](const std::vector<LoadedInput>& inputs) {
    for (const LoadedInput& input : inputs) {
      if (OXP::IsFile(output, input.device, input.inode))
        OmFail(OmError(OmText("[%i] Project %s would overwrite the input file %s", session.ProjectLine(project),
                              path.c_str(), input.path.c_str())));
    }
  };
  check(session.RunInputs());
  for (MediaProject* other = session.Projects().Current(); other; other = other->next)
    check(session.ProjectInputs(other));
}

// The outputs of the run while they are written: the folders made for them
// and their temporary files. Leaving the scope without Commit (an exit
// handler that unwinds) removes both; a process exit does the same through
// the pending removals.
class OutputSet {
 public:
  void MakeFolder(const std::string& folder) {
    std::string failed, error;
    if (!folders_.MakeFolder(folder, &failed, &error))
      OmFail(OmError(OmText("Could not create the folder %s", failed.c_str()), error.c_str()));
  }

  // A new output, open for writing, with the folders above it made; an
  // output that cannot be created ends the run with "<refusal> <path>" and the reason.
  OXP::OutputFile* Open(const std::string& path, const char* refusal) {
    std::string failed, error;
    if (!folders_.MakeFoldersAbove(path, &failed, &error))
      OmFail(OmError(OmText("Could not create the folder %s", failed.c_str()), error.c_str()));
    files_.push_back(std::make_unique<OXP::OutputFile>(path));
    OXP::OutputFile* file = files_.back().get();
    if (!file->Open(&error)) OmFail(OmError(OmText("%s %s", refusal, path.c_str()), error.c_str()));
    return file;
  }

  // Closes the output's temporary file, which is then complete.
  static void Finish(OXP::OutputFile* file) {
    std::string error;
    if (!file->Finish(&error)) OmFail(OmError(OmText("Could not write %s", file->TargetPath().c_str()), error.c_str()));
  }

  // Renames every output into place, in the order they were opened.
  void Commit() {
    for (const std::unique_ptr<OXP::OutputFile>& file : files_) {
      std::string error;
      if (!file->Commit(&error))
        OmFail(OmError(OmText("Could not write %s", file->TargetPath().c_str()), error.c_str()));
    }
    folders_.Keep();
  }

 private:
  OXP::OutputFolders folders_;  // declared first: removed after the files in them
  std::vector<std::unique_ptr<OXP::OutputFile>> files_;
};

}  // namespace

void WriteRunOutputs(CompilerSession& session, const char* depfile) {
  for (MediaProject* project = session.Projects().Current(); project; project = project->next) {
    RefuseToOverwriteInputs(session, project);
    MeasureProject(project);
  }
  std::string rules;
  if (depfile) {
    RefuseDependencyFileOverRunFiles(session, depfile);
    rules = DependencyFileText(session, depfile);
  }

  OutputSet outputs;
  if (!session.OutputFolder().empty()) outputs.MakeFolder(session.OutputFolder());
  for (MediaProject* project = session.Projects().Current(); project; project = project->next) {
    OXP::OutputFile* file = outputs.Open(session.ContainerPath(project), "Could not open");
    WriteProjectTo(project, file);
    OutputSet::Finish(file);
  }
  if (depfile) {
    OXP::OutputFile* file = outputs.Open(depfile, "Could not write");
    file->Write(rules.data(), rules.size());  // a failed write is reported when finishing
    OutputSet::Finish(file);
  }
  outputs.Commit();
}
