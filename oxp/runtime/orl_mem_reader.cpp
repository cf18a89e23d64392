/*
 * Implements orlMemReader's bounds-checked reads and the text its failures carry. Every value read
 * goes through Take. Take, Skip and Limit check remaining_ before changing anything, and they fail
 * through FailPastEnd, whose message gives the offset (Here), the record (RecordText) and the end
 * that was run past (EndText).
 */
#include "orl_mem_reader.h"

#include <cstring>

#include "byte_order.h"

namespace OXP {

using om::bytes::LoadF32BE;
using om::bytes::LoadU16BE;
using om::bytes::LoadU32BE;

std::string RecordText(const orlRecordScope& scope) {
  if (!scope.present) return std::string();
  std::string text = om::PrintableText(scope.type.pointer, scope.type.length);
  if (!scope.name.IsAbsent()) text += " " + om::PrintableText(scope.name.pointer, scope.name.length);
  return text;
}

om::Where orlMemReader::Here() const {
  om::Where where;
  where.offset = Offset();
  where.record = RecordText(scope_);
  return where;
}

std::string orlMemReader::EndText() const {
  if (scope_.present) return "the end of the record (" + std::to_string(scope_.dataSize) + " bytes)";
  // Offset plus remaining_ is the end of this reader's range, summed in 64 bits so it cannot wrap.
  return "the end of the file (" + std::to_string(uint64_t{Offset()} + remaining_) + " bytes)";
}

void orlMemReader::RequireRecords(uint64_t count, uint64_t recordSize, const char* what,
                                  const om::Where& where) const {
  // count < 2^32 and recordSize < 2^32, so the product cannot wrap.
  if (count * recordSize <= remaining_) return;
  // Records of one byte read as a plain count, for example "30 characters run past ...".
  const std::string size = recordSize == 1 ? "" : " of " + std::to_string(recordSize) + " bytes";
  throw orlMemReaderOutOfBoundsException(where, std::to_string(count) + " " + what + size + " run past " + EndText());
}

void orlMemReader::FailPastEnd(const char* action, uint32_t n) const {
  throw orlMemReaderOutOfBoundsException(
      Here(), std::string(action) + " " + std::to_string(n) + " bytes runs past " + EndText() + ", " +
                  std::to_string(remaining_) + " remain");
}

const uint8_t* orlMemReader::Take(uint32_t n) {
  // Checked before moving, so a failing read leaves the reader unchanged.
  if (remaining_ < n) FailPastEnd("reading", n);
  const uint8_t* start = position_;
  position_ += n;
  remaining_ -= n;
  return start;
}

void orlMemReader::Skip(uint32_t n) {
  if (remaining_ < n) FailPastEnd("skipping", n);
  position_ += n;
  remaining_ -= n;
}

void orlMemReader::ReadBytes(void* destination, uint32_t n) {
  const uint8_t* source = Take(n);
  // Skipped when n is 0: Take(0) on a default reader returns a null pointer, which memcpy must not
  // receive even for zero bytes.
  if (n) std::memcpy(destination, source, n);
}

uint32_t orlMemReader::ReadUInt32() { return LoadU32BE(Take(4)); }

uint16_t orlMemReader::ReadUInt16() { return LoadU16BE(Take(2)); }

float orlMemReader::ReadFloat() { return LoadF32BE(Take(4)); }

void orlMemReader::ReadVector3(float out[3]) {
  const uint8_t* p = Take(12);
  for (int i = 0; i < 3; ++i) out[i] = LoadF32BE(p + 4 * i);
}

void orlMemReader::ReadVector4(float out[4]) {
  const uint8_t* p = Take(16);
  for (int i = 0; i < 4; ++i) out[i] = LoadF32BE(p + 4 * i);
}

void orlMemReader::Limit(uint32_t n) {
  // Limit only shrinks the range: with 100 bytes remaining, Limit(40) leaves 40 and keeps the
  // position, while Limit(120) throws.
  if (remaining_ < n) FailPastEnd("a range of", n);
  remaining_ = n;
}

}  // namespace OXP
