/*
 * Builds the printable parts of an error report. Detail joins the known parts of a position and
 * the reason into one line. MissingRelativePathHint names the working folder for a relative path
 * that was not found. PrintableText masks bytes that should not reach a terminal.
 */
#include "om_error.h"

#include <unistd.h>

#include <cerrno>

namespace om {

std::string Error::Detail() const {
  std::string text = where.file;
  auto separate = [&text]() {
    if (!text.empty()) text += ": ";
  };
  if (where.line != Where::kNone) {
    text += (text.empty() ? "line " : ":") + std::to_string(where.line);
  }
  if (where.offset != Where::kNone) {
    separate();
    text += "byte " + std::to_string(where.offset);
  }
  if (!where.record.empty()) {
    separate();
    text += where.record;
  }
  if (!why.empty()) {
    separate();
    text += why;
  }
  return text;
}

// Returns empty for every other errno, for an empty or absolute path, and when getcwd fails, for
// example when the working folder needs more than 4096 bytes.
std::string MissingRelativePathHint(const std::string& path, int error) {
  if ((error != ENOENT && error != ENOTDIR) || path.empty() || path[0] == '/') return std::string();
  std::string folder(4096, '\0');
  if (!getcwd(&folder[0], folder.size())) return std::string();
  // getcwd writes a NUL-terminated path into the zeroed buffer, so the text is cut at the first
  // NUL.
  folder.resize(folder.find('\0'));
  return "relative paths are read from " + folder;
}

std::string PrintableText(const char* text, size_t length) {
  std::string printable;
  printable.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    printable += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return printable;
}

}  // namespace om
