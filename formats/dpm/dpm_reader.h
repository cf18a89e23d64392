// Reads a DPM model file (type 2) from bytes in memory. Safe on any input:
// every part is found through the header's and the tables' offsets, in
// whatever order the parts are stored, and every read is checked against the
// end of the file before it is made; counts are checked against the bytes
// that remain before anything is allocated. Parts may not overlap (their
// sizes together may not exceed the file), so what is decoded is never
// larger than a small multiple of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "dpm_model.h"
#include "om_error.h"

namespace om::dpm {

// The reader's failure: the one error value, with where.offset the byte
// where the problem was found and why what was wrong, in words.
struct ReadError : om::Error {
  // "<reason> (at byte <offset>)": the failure on one line, for test
  // messages. The tools print what, then Detail() on a line of its own.
  std::string Message() const;
};

// Fills *model from the file's bytes and answers true, or answers false with
// *error filled (*model is then unspecified).
bool ReadModel(const uint8_t* data, size_t size, Model* model, ReadError* error);

// True when the bytes start with the DPM id (the first 16 bytes).
bool LooksLikeDpm(const uint8_t* data, size_t size);

}  // namespace om::dpm
