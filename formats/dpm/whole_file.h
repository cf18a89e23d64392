// Reads a whole input file into memory for the tools that show DPM models
// and containers; both formats give sizes in 32 bits, so a larger file is
// refused before it is read whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "om_error.h"

namespace om::dpm {

// False with the error in *error: what is "Could not open <path>", "Could not
// read <path>" or "File too large for <kind>: <path>", why the system's
// reason (or the size limit).
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, om::Error* error,
                   const char* kind = "a DPM model");

}  // namespace om::dpm
