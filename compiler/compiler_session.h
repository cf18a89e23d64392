// One run of the compiler. The session owns the projects, the plug-in folder,
// the host service table that plug-ins receive, and the record of every file
// the run read through LoadFile: the script, and per project the files its
// commands loaded (for the dependency file and the overwrite check).
//
// The host services are plain function pointers without a context argument,
// so they reach their session through a binding: a SessionBinding makes a
// session the active one on its thread for its lifetime. That binding is the
// only state outside a session; there is no default session, so a service or
// model function called on a thread with nothing bound aborts (see
// ActiveSession). Tests and fuzz harnesses bind one with a ScopedSession.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model_parts.h"
#include "om_host.h"
#include "orl_path_identity.h"
#include "plugin_platform.h"
#include "project_model.h"

// A file read through LoadFile: the path as the caller gave it, and the
// file's identity (so ./x.psk, x.psk and a hard link are one file).
struct LoadedInput {
  std::string path;
  dev_t device;
  ino_t inode;
};

class CompilerSession {
 public:
  CompilerSession();
  CompilerSession(const CompilerSession&) = delete;
  CompilerSession& operator=(const CompilerSession&) = delete;

  ProjectStore& Projects() { return projects_; }
  PluginFolder& Plugins() { return plugins_; }
  HostServices* Services() { return &services_; }

  // Records a file LoadFile read: for the current project while it is open,
  // otherwise for the run as a whole (the script). A path already recorded
  // there is kept once, at its first place.
  void RecordLoad(const char* path, const struct stat& info);

  // Remembers the script line of the project's `project` statement.
  void RecordProjectLine(const MediaProject* project, int32_t line);

  // The line of the project's `project` statement; 0 when none was recorded.
  int32_t ProjectLine(const MediaProject* project) const;

  // Remembers which file the project's container will be.
  void RecordProjectOutput(const MediaProject* project, const OXP::PathIdentity& output);

  // The line of the `project` statement whose container is that file; 0 when
  // no project recorded so far writes it.
  int32_t LineWithOutput(const OXP::PathIdentity& output) const;

  // Records the resources a command on `line` added to the project, from
  // `first` on; a model part that an earlier line gave already ends the run
  // (model_parts.h).
  void RecordCommandResources(const MediaProject* project, const MediaObject* first, int32_t line);

  // Files read outside any open project (the script), in reading order.
  const std::vector<LoadedInput>& RunInputs() const { return runInputs_; }

  // Files the project's commands loaded, in loading order.
  const std::vector<LoadedInput>& ProjectInputs(const MediaProject* project) const;

  // Quiet: no progress lines from the interpreter or the plug-ins; errors and
  // warnings still print (see PluginFolder::SetQuiet).
  void SetQuiet(bool quiet) { plugins_.SetQuiet(quiet); }
  bool Quiet() const { return plugins_.Quiet(); }

  // Folder that relative container names resolve against; empty: the working directory.
  void SetOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
  const std::string& OutputFolder() const { return outputFolder_; }

  // The path the project's container is written to: its output name, below
  // the output folder when the name is relative.
  std::string ContainerPath(const MediaProject* project) const;
  std::string ContainerPath(const std::string& outputName) const;

  // Frees every project and forgets what was recorded about them.
  void Release();

 private:
  struct ProjectRecord {
    int32_t line = 0;
    bool hasOutput = false;
    OXP::PathIdentity output;
    ModelParts parts;
    std::vector<LoadedInput> inputs;
  };

  ProjectStore projects_;
  PluginFolder plugins_;
  HostServices services_;
  std::string outputFolder_;
  std::vector<LoadedInput> runInputs_;
  std::unordered_map<const MediaProject*, ProjectRecord> records_;
};

// The session the host services and the project model functions work on: the
// one bound on this thread. With none bound the caller broke its contract:
// the message goes to standard error and the process aborts.
CompilerSession& ActiveSession();

// The session bound on this thread, or null when none is.
CompilerSession* BoundSession();

// Makes a session the active one on this thread until the binding goes away.
class SessionBinding {
 public:
  explicit SessionBinding(CompilerSession* session);
  ~SessionBinding();
  SessionBinding(const SessionBinding&) = delete;
  SessionBinding& operator=(const SessionBinding&) = delete;

 private:
  CompilerSession* previous_;
};

// A session of its own, bound on this thread for the scope's lifetime: how
// tests and fuzz harnesses drive the services and the model.
class ScopedSession {
 public:
  ScopedSession() : binding_(&session_) {}
  CompilerSession& Session() { return session_; }

 private:
  CompilerSession session_;
  SessionBinding binding_;
};
