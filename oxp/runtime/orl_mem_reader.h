// orlMemReader: a cursor over a byte range it does not own, reading big-endian
// values. Every read, skip or limit first checks that enough bytes remain and
// throws orlMemReaderOutOfBoundsException otherwise, leaving the reader
// unchanged. Readers are plain values: a copy reads independently. A reader
// made by a container carries it, so string references in the data resolve.
#pragma once
#include <cstdint>

#include "orl_exceptions.h"
#include "orl_string.h"
#include "orl_string_ref.h"

namespace OXP {

class orlMediaContainer;

class orlMemReader {
 public:
  orlMemReader() = default;
  orlMemReader(const void* data, uint32_t size)
      : remaining_(size), position_(static_cast<const uint8_t*>(data)) {}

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

  // String references of the reader's container (orlMalformedDataException for
  // an index at or above the container's string count, or without a container).
  orlStringRef ReadStringRef();
  // 0 is the absent reference, otherwise index + 1.
  orlStringRef ReadOptionalStringRef();
  orlString ReadOptionalString();

 private:
  // Checks that n bytes remain, returns their start and moves past them.
  const uint8_t* Take(uint32_t n);

  uint32_t remaining_ = 0;
  const uint8_t* position_ = nullptr;
  orlMediaContainer* container_ = nullptr;
};

}  // namespace OXP
