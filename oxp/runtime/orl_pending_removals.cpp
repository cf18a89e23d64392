#include "orl_pending_removals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace OXP {
namespace {

// An entry moves free -> filling -> pending, and back to free when cancelled.
// A removal takes a pending entry for good (taken), so the handler never reads
// a path that is being written or freed.
enum SlotState : int { kFree = 0, kFilling, kPending, kTaken };

struct Slot {
  std::atomic<int> state;
  pid_t owner;  // the process that added the path
  RemovalKind kind;
  char* path;  // absolute, built before the entry became pending
};

// Enough for a script with thousands of projects; the zero-filled pages of
// slots never used cost nothing.
constexpr int kSlotCount = 8192;
Slot g_slots[kSlotCount];
std::atomic<int> g_slotsInUse{0};  // one past the highest slot ever filled
std::atomic<bool> g_exitHookAdded{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool Take(Slot& slot, RemovalKind kind, pid_t self) {
  if (slot.state.load(std::memory_order_acquire) != kPending || slot.owner != self || slot.kind != kind) return false;
  int expected = kPending;
  return slot.state.compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel);
}

// Removes every pending path of this process: the files first, then the
// folders, emptied from the deepest up (a folder whose children are still
// there is tried again on the next pass). Async-signal-safe.
void RemoveAllPending() {
  const pid_t self = getpid();
  const int used = g_slotsInUse.load(std::memory_order_acquire);
  for (int i = 0; i < used; ++i)
    if (Take(g_slots[i], RemovalKind::kFile, self)) unlink(g_slots[i].path);
  for (bool progress = true; progress;) {
    progress = false;
    for (int i = 0; i < used; ++i) {
      Slot& slot = g_slots[i];
      if (!Take(slot, RemovalKind::kFolder, self)) continue;
      // A folder that is not empty (it holds another run's files, or a child
      // not removed yet) stays pending.
      if (rmdir(slot.path) == 0 || errno == ENOENT)
        progress = true;
      else
        slot.state.store(kPending, std::memory_order_release);
    }
  }
}

extern "C" void RemoveOnSignal(int signal) {
  const int savedErrno = errno;
  RemoveAllPending();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  errno = savedErrno;
}

extern "C" void RemoveAtExit() { RemoveAllPending(); }

// Puts the handler on every signal that still has its default action (a
// signal that was ignored or given another handler is left alone); the exit
// hook is added once.
void InstallHandlers() {
  if (!g_exitHookAdded.exchange(true)) std::atexit(RemoveAtExit);
  struct sigaction action = {};
  action.sa_handler = RemoveOnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) != 0) continue;
    const bool defaultAction = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
    if (defaultAction) sigaction(signal, &action, nullptr);
  }
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) return path;
  return std::string(folder) + "/" + path;
}

}  // namespace

int AddPendingRemoval(const std::string& path, RemovalKind kind) {
  const std::string absolute = Absolute(path);
  char* copy = static_cast<char*>(std::malloc(absolute.size() + 1));
  if (!copy) return -1;
  std::memcpy(copy, absolute.c_str(), absolute.size() + 1);
  InstallHandlers();
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& slot = g_slots[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
    slot.owner = getpid();
    slot.kind = kind;
    slot.path = copy;
    int used = g_slotsInUse.load(std::memory_order_acquire);
    while (used <= i && !g_slotsInUse.compare_exchange_weak(used, i + 1, std::memory_order_acq_rel)) {
    }
    slot.state.store(kPending, std::memory_order_release);
    return i;
  }
  std::free(copy);
  return -1;
}

void CancelPendingRemoval(int ticket) {
  if (ticket < 0 || ticket >= kSlotCount) return;
  Slot& slot = g_slots[ticket];
  int expected = kPending;
  // A removal that took the entry is ending the process; its path stays theirs.
  if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) return;
  std::free(slot.path);
  slot.path = nullptr;
  slot.state.store(kFree, std::memory_order_release);
}

RemovalSignalsHeld::RemovalSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

RemovalSignalsHeld::~RemovalSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace OXP
