// Reading a long section of numbered entries ("vert 0 ...", "weight 17 ...")
// on two cores. The entries of a section are independent, so a second thread
// starts at an entry it finds near the middle of the section's text while
// this thread reads the first half. Where the second thread started is only a
// guess (a comment or a quoted token may hold entry-like text), so its work
// counts only when this thread's reading of the first half ends exactly at
// that entry: from there both read the same tokens, and the result, error or
// not, is the one a single thread gives. Otherwise this thread reads on alone.
#pragma once
#include <sched.h>

#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>

#include "md5_expect.h"

// Sections of fewer tokens (about 1.5 MB of text) are read by one thread,
// where a second one would cost more than it saves. Tests lower it.
struct Md5SectionSplit {
  uint64_t minimumTokens = uint64_t{1} << 18;
};

namespace md5_sections {

// True when the process may run on more than one core.
inline bool SecondCoreAvailable() {
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1;
}

// The first of the next few lines after `guess` that starts with the entry
// keyword followed by an index in (after, count): where its keyword starts,
// with the index in *index. Null when none of them does.
inline const char* FindEntryStart(const Md5Scanner& scanner, const char* guess, const char* keyword,
                                  uint32_t after, uint32_t count, uint32_t* index) {
  constexpr int kLinesTried = 16;
  const char* p = guess;
  for (int line = 0; line < kLinesTried && p < scanner.end; ++line) {
    while (p < scanner.end && *p != '\n' && *p != '\r') ++p;
    Md5Scanner probe = scanner;
    probe.cursor = SkipBlank(p, scanner.end);
    const char* start = probe.cursor;
    if (ScanToken(&probe) && TokenIs(&probe, keyword) && ScanToken(&probe)) {
      const int32_t value = TokenInt(&probe);
      if (value > static_cast<int64_t>(after) && static_cast<uint32_t>(value) < count) {
        *index = static_cast<uint32_t>(value);
        return start;
      }
    }
    // On to the line after the one where the token was looked for.
    p = start;
  }
  return nullptr;
}

}  // namespace md5_sections

// Reads entries [0, count) with readEntry(scanner, index, error), which reads
// one whole entry (from its keyword on) and returns false with the error set
// when the entry is refused. Entries must write only their own places, so two
// threads can read different entries at once. Stops at the first refused
// entry, as a single thread would. tokensPerEntry is the least number of
// tokens an entry takes, for the size of the section.
template <typename ReadEntry>
bool ReadEntrySection(Md5Scanner* scanner, const char* keyword, uint32_t count, uint64_t tokensPerEntry,
                      const Md5SectionSplit& split, ReadEntry readEntry, Md5Error* error) {
  uint32_t next = 0;
  if (count >= 4 && count * tokensPerEntry >= split.minimumTokens && md5_sections::SecondCoreAvailable()) {
    // A few entries first, for the typical length of one.
    const uint32_t sample = count / 64 > 0 ? count / 64 : 1;
    const char* sectionStart = scanner->cursor;
    for (; next < sample; ++next)
      if (!readEntry(scanner, next, error)) return false;
    const uint64_t bytesPerEntry = static_cast<uint64_t>(scanner->cursor - sectionStart) / sample;
    const uint64_t offset = bytesPerEntry * ((count - next) / 2);
    uint32_t middle = 0;
    const char* middleStart =
        offset < static_cast<uint64_t>(scanner->end - scanner->cursor)
            ? md5_sections::FindEntryStart(*scanner, scanner->cursor + offset, keyword, next, count, &middle)
            : nullptr;
    if (middleStart) {
      Md5Scanner second = *scanner;
      second.cursor = middleStart;
      Md5Error secondError;
      bool secondAccepted = true;
      std::exception_ptr secondFailure;
      bool started = false;
      try {
        std::thread worker([&] {
          try {
            for (uint32_t i = middle; i < count && secondAccepted; ++i)
              secondAccepted = readEntry(&second, i, &secondError);
          } catch (...) {
            secondFailure = std::current_exception();
          }
        });
        started = true;
        bool accepted = true;
        try {
          for (; next < middle && accepted; ++next) accepted = readEntry(scanner, next, error);
        } catch (...) {
          worker.join();
          throw;
        }
        worker.join();
        if (!accepted) return false;
      } catch (const std::system_error&) {
        if (started) throw;
        // No second thread: this one reads on alone.
      }
      if (started && scanner->cursor == middleStart) {
        if (secondFailure) std::rethrow_exception(secondFailure);
        *scanner = second;
        if (secondAccepted) return true;
        *error = secondError;
        return false;
      }
    }
  }
  for (; next < count; ++next)
    if (!readEntry(scanner, next, error)) return false;
  return true;
}
