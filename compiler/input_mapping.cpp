#include "input_mapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace om::input {
namespace {

// The input mappings alive now, read by the SIGBUS guard. A slot is in use
// while its begin is not 0; end is set before begin, so the guard never sees
// a begin without its end. Claiming and releasing take the mutex; the guard
// only loads.
struct MappingSlot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> shortened{false};
  std::string path;  // under the mutex; the guard never touches it
};

// More files than this mapped at once are read instead (plug-ins load one or
// two files at a time).
constexpr int kSlotCount = 64;
MappingSlot gSlots[kSlotCount];
std::mutex gSlotMutex;
struct sigaction gPreviousBusAction;
std::once_flag gGuardInstalled;

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUpToPages(size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }

// Hands a fault that is not ours on: to the previous handler when there was
// one, otherwise to the default action (the process ends with SIGBUS, as it
// would have without the guard).
void PassOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = gPreviousBusAction;
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // Blocked while this handler runs, so the raised signal is taken with the
  // default action as soon as the handler returns.
  ::signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

// A read past the end of a file that became shorter: zero pages from the
// faulting page to the end of the mapping let the reader go on.
void BusGuard(int signal, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (info->si_code == BUS_ADRERR) {
    for (MappingSlot& slot : gSlots) {
      const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
      const uintptr_t end = slot.end.load(std::memory_order_acquire);
      if (begin == 0 || address < begin || address >= end) continue;
      const uintptr_t page = address & ~(uintptr_t{PageSize()} - 1);
      void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros == MAP_FAILED) break;
      slot.shortened.store(true, std::memory_order_relaxed);
      return;
    }
  }
  PassOn(signal, info, context);
}

void InstallGuard() {
  struct sigaction action = {};
  action.sa_sigaction = BusGuard;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPreviousBusAction);
}

MappingSlot* ClaimSlot(uintptr_t begin, uintptr_t end, const char* path) {
  std::lock_guard<std::mutex> lock(gSlotMutex);
  for (MappingSlot& slot : gSlots) {
    if (slot.begin.load(std::memory_order_relaxed) != 0) continue;
    slot.path = path;
    slot.shortened.store(false, std::memory_order_relaxed);
    slot.end.store(end, std::memory_order_release);
    slot.begin.store(begin, std::memory_order_release);
    return &slot;
  }
  return nullptr;
}

}  // namespace

char* MapInputFile(int descriptor, size_t size, const char* path) {
  if (size < kMapThreshold) return nullptr;
  std::call_once(gGuardInstalled, InstallGuard);
  // Reserve room for the file and the zero byte after it; when the size is a
  // whole number of pages, that byte is on a page of its own.
  const size_t total = RoundUpToPages(size + 1);
  void* region = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(region);
  if (!ClaimSlot(begin, begin + total, path)) {
    munmap(region, total);
    return nullptr;
  }
  void* file = mmap(region, RoundUpToPages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, descriptor, 0);
  char* bytes = static_cast<char*>(region);
  if (file == MAP_FAILED) {
    std::string ignored;
    UnmapInputFile(bytes, &ignored);
    return nullptr;
  }
  // The rest of the last page reads as zeros, unless the file grew since it
  // was measured; the write makes the terminator certain.
  bytes[size] = 0;
  return bytes;
}

bool UnmapInputFile(char* buffer, std::string* shortenedPath) {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer);
  if (begin == 0) return false;
  std::lock_guard<std::mutex> lock(gSlotMutex);
  for (MappingSlot& slot : gSlots) {
    if (slot.begin.load(std::memory_order_relaxed) != begin) continue;
    const uintptr_t end = slot.end.load(std::memory_order_relaxed);
    if (slot.shortened.load(std::memory_order_relaxed)) *shortenedPath = slot.path;
    // Out of the guard's sight before the pages go, so a later mapping at
    // the same address is never taken for this one.
    slot.begin.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_release);
    munmap(buffer, end - begin);
    return true;
  }
  return false;
}

}  // namespace om::input
