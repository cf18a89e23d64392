/*
 * Keeps per-project records for a compile run, keyed by the project pointer: the project's source
 * line, its output file identity, the resources each command created and the files read while it
 * was current. Loads made while no unfinished project is current go to a run-wide list. A
 * thread-local pointer, set by SessionBinding and restored in nested scope order, lets host
 * services reach the session through ActiveSession, which aborts if no session is bound.
 */
#include "compiler_session.h"

#include <cstdio>
#include <cstdlib>

#include "host_services.h"

namespace {

// The binding of this thread; null while no SessionBinding is alive.
thread_local CompilerSession* t_bound = nullptr;

// Skips a path already recorded by its exact text, so one file reached through different path text
// is recorded twice; device and inode are kept with each entry.
void AddInput(std::vector<LoadedInput>* inputs, const char* path, const struct stat& info) {
  for (const LoadedInput& input : *inputs)
    if (input.path == path) return;
  inputs->push_back(LoadedInput{path, info.st_dev, info.st_ino});
}

}  // namespace

CompilerSession::CompilerSession() { FillHostServices(&services_); }

void CompilerSession::RecordLoad(const char* path, const struct stat& info) {
  // A load counts for the current project only while that project is unfinished.
  const MediaProject* current = projects_.Current();
  if (current && !current->finished)
    AddInput(&records_[current].inputs, path, info);
  else
    AddInput(&runInputs_, path, info);
}

// Indexing records_ creates the project's record if it has none.
void CompilerSession::RecordProjectLine(const MediaProject* project, int32_t line) { records_[project].line = line; }

int32_t CompilerSession::ProjectLine(const MediaProject* project) const {
  const auto found = records_.find(project);
  return found == records_.end() ? 0 : found->second.line;
}

void CompilerSession::RecordProjectOutput(const MediaProject* project, const OXP::PathIdentity& output) {
  ProjectRecord& record = records_[project];
  record.hasOutput = true;
  record.output = output;
}

int32_t CompilerSession::LineWithOutput(const OXP::PathIdentity& output) const {
  // Returns the line of the first record whose output SameFile matches, or 0 when none does.
  for (const auto& entry : records_)
    if (entry.second.hasOutput && OXP::SameFile(entry.second.output, output)) return entry.second.line;
  return 0;
}

void CompilerSession::RecordCommandResources(const MediaProject* project, const MediaObject* first, int32_t line) {
  records_[project].parts.RecordCommand(first, line);
}

const std::vector<LoadedInput>& CompilerSession::ProjectInputs(const MediaProject* project) const {
  // A static empty list, so a reference can still be returned for a project with no record.
  static const std::vector<LoadedInput> kNone;
  const auto found = records_.find(project);
  return found == records_.end() ? kNone : found->second.inputs;
}

std::string CompilerSession::ContainerPath(const MediaProject* project) const {
  return ContainerPath(std::string(project->outputName));
}

std::string CompilerSession::ContainerPath(const std::string& name) const {
  // Absolute names, empty names and an empty folder come back unchanged; folder "out" and name
  // "a.om" give "out/a.om".
  if (outputFolder_.empty() || name.empty() || name[0] == '/') return name;
  // A folder that already ends in a slash gets no second one.
  if (outputFolder_.back() == '/') return outputFolder_ + name;
  return outputFolder_ + "/" + name;
}

void CompilerSession::Release() {
  // Drops the projects and every record, both per-project and run-wide.
  projects_.Release();
  records_.clear();
  runInputs_.clear();
}

CompilerSession& ActiveSession() {
  if (!t_bound) {
    std::fputs("omedia: internal error: a host service or project function was called with no session bound\n",
               stderr);
    // Aborts instead of returning null, so every caller can use the reference directly.
    std::abort();
  }
  return *t_bound;
}

CompilerSession* BoundSession() { return t_bound; }

// Saves the previous binding so nested bindings restore in reverse order as they are destroyed.
SessionBinding::SessionBinding(CompilerSession* session) : previous_(t_bound) { t_bound = session; }

SessionBinding::~SessionBinding() { t_bound = previous_; }
