// orlMemReader: a cursor over a byte range it does not own, reading big-endian
// values. Every read, skip or limit first checks that enough bytes remain and
// throws orlMemReaderOutOfBoundsException otherwise, leaving the reader
// unchanged. Readers are plain values: a copy reads independently. A reader
// made by a container carries it, so string references in the data resolve.
//
// A reader remembers the start of the block it was made over, so a failure
// names its byte offset in the file, and the record whose data it walks (set
// by the container when it opens a record), so a failure names the record.
#pragma once
#include <cstdint>
#include <string>

#include "om_error.h"
#include "orl_exceptions.h"
#include "orl_string.h"
#include "orl_string_ref.h"

namespace OXP {

class orlMediaContainer;

// The record whose data a reader walks: its type, its table of contents name
// (absent for children and for records found by walking) and its data size.
struct orlRecordScope {
  bool present = false;
  orlStringRef type;
  orlStringRef name;
  uint32_t dataSize = 0;
};

class orlMemReader {
 public:
  orlMemReader() = default;
  orlMemReader(const void* data, uint32_t size)
      : remaining_(size), position_(static_cast<const uint8_t*>(data)), base_(position_) {}

  void Skip(uint32_t n);
  void ReadBytes(void* destination, uint32_t n);
  uint32_t ReadUInt32();
  int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
  uint16_t ReadUInt16();
  int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
  float ReadFloat();
  // Three or four floats taken at once: one bounds test for the whole group.
  void ReadVector3(float out[3]);
  void ReadVector4(float out[4]);

  bool IsEmpty() const { return remaining_ == 0; }
  uint32_t Remaining() const { return remaining_; }
  const uint8_t* Position() const { return position_; }
  // Confines the reader to its next n bytes without moving; n must not exceed
  // what remains (orlMemReaderOutOfBoundsException otherwise).
  void Limit(uint32_t n);

  orlMediaContainer* Container() const { return container_; }
  void SetContainer(orlMediaContainer* container) { container_ = container; }

  // Byte offset of the next byte from the start of the block the first reader
  // was made over (the file).
  uint32_t Offset() const { return static_cast<uint32_t>(position_ - base_); }
  const orlRecordScope& Scope() const { return scope_; }
  void SetScope(const orlRecordScope& scope) { scope_ = scope; }
  // The next byte's position, with the record when the reader has one.
  om::Where Here() const;
  // "the end of the record (160 bytes)", or "the end of the file (N bytes)"
  // for a reader outside any record: the end a read would run past.
  std::string EndText() const;
  // Throws orlMemReaderOutOfBoundsException at `where` unless count records
  // of recordSize bytes remain: "<count> <what> of <size> bytes run past
  // <EndText()>" (records of one byte: "<count> <what> run past ..."). Run
  // before a table is sized from a count.
  void RequireRecords(uint64_t count, uint64_t recordSize, const char* what, const om::Where& where) const;

  // String references of the reader's container (orlMalformedDataException for
  // an index at or above the container's string count, or without a container).
  orlStringRef ReadStringRef();
  // 0 is the absent reference, otherwise index + 1.
  orlStringRef ReadOptionalStringRef();
  orlString ReadOptionalString();

 private:
  // Checks that n bytes remain, returns their start and moves past them.
  const uint8_t* Take(uint32_t n);
  [[noreturn]] void FailPastEnd(const char* action, uint32_t n) const;

  uint32_t remaining_ = 0;
  const uint8_t* position_ = nullptr;
  const uint8_t* base_ = nullptr;
  orlMediaContainer* container_ = nullptr;
  orlRecordScope scope_;
};

// "<type>" or "<type> <name>", printable.
std::string RecordText(const orlRecordScope& scope);

}  // namespace OXP
