/*
 * Fills the readers' one failure value and turns it into the command's report, with the printf
 * text and id helpers the reasons are built from.
 */
#include "actorx_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace om::actorx {

bool Fail(ReadError* error, Failure failure, int code, uint32_t chunk, const char* chunkId, int64_t record,
          uint64_t offset, std::string reason) {
  error->failure = failure;
  error->code = code;
  error->chunk = chunk;
  // Zeroing the whole field keeps the id NUL-terminated after the 20 copied bytes, and leaves it
  // empty when no chunk applies.
  std::memset(error->chunkId, 0, sizeof error->chunkId);
  if (chunkId) std::memcpy(error->chunkId, chunkId, kChunkIdSize);
  error->record = record;
  error->where.offset = static_cast<int64_t>(offset);
  error->why = std::move(reason);
  return false;
}

om::Error ReadError::Report(const char* kind, const char* path) const {
  om::Error report;
  report.what = failure == Failure::kParse ? Text("%s parse failed: %i", kind, code) : Text("%s load failed", kind);
  report.where.file = path;
  report.why = why;
  return report;
}

std::string Text(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text to 255 characters plus its NUL, so a long reason is shortened, not
  // overrun.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string PrintableId(const char* id) {
  std::string text;
  for (uint32_t i = 0; i < kChunkIdSize && id[i] != '\0'; ++i) {
    char c = id[i];
    text += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return text;
}

}  // namespace om::actorx
