// Reading the input: the whole file, from the path as given when it is
// absolute, else below the working directory and, failing that, below its
// idassets/ folder. A file that cannot be read leaves the run with the
// "Could not open ... for input" message and the system's reason.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orl_path_identity.h"

namespace ORVA {

struct Input {
  std::vector<uint8_t> image;
  // The file read (device and inode; exists only for a regular file), which
  // no output may replace.
  OXP::PathIdentity identity;
};

// `root` is the working directory with a final '/'; `name` as the user wrote it.
Input ReadInput(const std::string& root, const std::string& name);

}  // namespace ORVA
