// The one failure value of the ActorX readers. A reader that meets a fault
// stops, fills a ReadError and returns false; it never prints and never ends
// the process. The command that called it prints the first line (the
// numbered "parse failed" or the "load failed" message, byte for byte as the
// users know them) and may print the kept reason below it.
#pragma once
#include <cstdint>
#include <string>

#include "actorx_format.h"
#include "om_error.h"

namespace om::actorx {

enum class Failure {
  kNone,
  kLoad,   // the file ends before what its headers announce, or holds a second chunk of one kind
  kParse,  // a numbered format fault: a wrong id, record size, count or index
};

// The one error value (om_error.h) with what the ActorX readers add: where.offset
// is the byte offset in the file where the fault was found, why the reason in
// words, naming the chunk and record, e.g. "chunk 6 is VTXNORMS, expected
// REFSKELT".
struct ReadError : om::Error {
  Failure failure = Failure::kNone;
  int code = 0;                         // the parse failure code; 0 for a load failure
  uint32_t chunk = 0;                   // chunk number in file order, from 1; 0 when none applies
  char chunkId[kChunkIdSize + 1] = {};  // that chunk's id as found in the file
  int64_t record = -1;                  // record index within the chunk, -1 when none applies

  // The failure as an import command reports it: "<kind> parse failed:
  // <code>" or "<kind> load failed" (kind: "PSK", "PSA"), and the file with
  // the reason on the detail line; the offset stays out of it, the reason
  // names the chunk and record.
  om::Error Report(const char* kind, const char* path) const;
};

// Fills `error` (chunkId may be null: no chunk) and returns false, so a
// reader can end a step with `return Fail(...)`.
bool Fail(ReadError* error, Failure failure, int code, uint32_t chunk, const char* chunkId, int64_t record,
          uint64_t offset, std::string reason);

// printf-style text for a reason.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The id as printable text: the bytes up to the first NUL, anything outside
// printable ASCII shown as '?', so a damaged file cannot garble a terminal.
std::string PrintableId(const char* id);

}  // namespace om::actorx
