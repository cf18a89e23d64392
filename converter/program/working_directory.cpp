/*
 * Reads the working directory with getcwd into a buffer that starts at 2048 bytes and doubles.
 */
#include "working_directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ORVA {

std::string CurrentDirectory() {
  std::vector<char> buffer(2048);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    // Any error other than ERANGE, or a buffer past 16 MiB, gives an empty string.
    if (errno != ERANGE || buffer.size() > (1u << 24)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace ORVA
