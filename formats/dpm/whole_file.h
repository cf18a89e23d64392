// Reads a whole input file into memory for the tools that show DPM models
// and containers; both formats give sizes in 32 bits, so a larger file is
// refused before it is read whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace om::dpm {

// False with "Could not open <path>", "Could not read <path>" or "File too
// large for <kind>: <path>" in *error.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, std::string* error,
                   const char* kind = "a DPM model");

}  // namespace om::dpm
