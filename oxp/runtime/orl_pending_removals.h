// Paths a run made for its outputs and removes again unless it keeps them: the
// temporary file of an output, a folder made to hold one. A pending path is
// removed when the process is ended by SIGINT, SIGTERM or SIGHUP, and when it
// exits with the path still pending (a failed run that ends through exit()),
// so an interrupted or failed run leaves nothing of its own behind.
//
// The paths sit in a fixed table of C strings built when they are added, so
// the signal handler only reads finished entries and calls unlink() and
// rmdir(); afterwards it restores the signal's default action and raises it
// again, and the process ends with the status the signal gives. Only entries
// added by the process itself are removed (a forked child inherits the table
// but never removes its parent's files), and nothing is ever removed that the
// process did not add. A signal that is ignored stays ignored (a run under
// nohup), and one with a handler of its own is left to that handler.
#pragma once
#include <signal.h>

#include <string>

namespace OXP {

enum class RemovalKind { kFile, kFolder };

// Adds a path (made absolute against the working directory now) and returns
// its ticket; -1 when the table is full. Installs the signal handlers where a
// signal has its default action, and the exit hook on the first call.
int AddPendingRemoval(const std::string& path, RemovalKind kind);

// The path is no longer removed: the run kept it, or removed it itself. A
// ticket of -1 is ignored.
void CancelPendingRemoval(int ticket);

// Holds SIGINT, SIGTERM and SIGHUP back on this thread for the scope's
// lifetime, so that creating, renaming or removing a file and adding or
// cancelling its entry happen as one step for the handler.
class RemovalSignalsHeld {
 public:
  RemovalSignalsHeld();
  ~RemovalSignalsHeld();
  RemovalSignalsHeld(const RemovalSignalsHeld&) = delete;
  RemovalSignalsHeld& operator=(const RemovalSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace OXP
