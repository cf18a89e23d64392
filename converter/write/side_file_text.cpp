/*
 * Builds each side file from small string pieces that the caller appends in frame order; every
 * #define comes from Define, one line ending in CR LF.
 */
#include "side_file_text.h"

namespace ORVA {

namespace {

std::string Decimal(uint64_t value) { return std::to_string(value); }

std::string Define(const std::string& symbol, uint64_t value) {
  return "#define " + symbol + " " + Decimal(value) + "\r\n";
}

}  // namespace

std::string SideFileBaseName(const std::string& dpmFileName) {
  const size_t dot = dpmFileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? dpmFileName : dpmFileName.substr(0, dot);
}

std::string CommentText(const std::string& name) {
  std::string text = name;
  // Bytes below 0x20 and DEL become '?'; bytes 0x80 and up stay, as the cast to unsigned char puts
  // them above 0x7f.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

std::string HeaderFileOpening(const std::string& baseName, const std::string& baseSymbol) {
  return "/* omrf2dpm-generated header file for " + CommentText(baseName) + " */\r\n\r\n#ifndef " + baseSymbol +
         "_H\r\n#define " + baseSymbol + "_H\r\n\r\n";
}

std::string QcFileOpening(const std::string& baseName) {
  return "/* omrf2dpm-generated qc file for " + CommentText(baseName) + " */\r\n\r\n";
}

std::string HeaderFileClosing() { return "#endif\r\n\r\n"; }

std::string MeshFrameHeaderLines(const std::string& base) {
  // The reference pose is the single frame 0, so START is 0, LENGTH 1 and END 1, one past its last
  // frame.
  return Define(base + "_MESH_0", 0) + Define(base + "_MESH_START", 0) + Define(base + "_MESH_END", 1) +
         Define(base + "_MESH_LENGTH", 1) + "\r\n";
}

std::string MeshFrameQcLine(const std::string& base) { return "$frame " + base + "_MESH_0 \r\n"; }

std::string AnimationFrameHeaderLine(const std::string& base, const std::string& name, uint64_t k,
                                     uint64_t frameNumber) {
  return Define(base + "_" + name + "_" + Decimal(k), frameNumber);
}

std::string AnimationFrameQcWord(const std::string& base, const std::string& name, uint64_t k) {
  // The first frame opens the $frame line and each later frame adds a space and its symbol, so
  // three frames of walk give "$frame B_walk_0 B_walk_1 B_walk_2" before AnimationEndQcText ends
  // the line.
  if (k == 0) return "$frame " + base + "_" + name + "_0";
  return " " + base + "_" + name + "_" + Decimal(k);
}

std::string AnimationEndHeaderLines(const std::string& base, const std::string& name, uint64_t start,
                                    uint64_t count) {
  const std::string prefix = base + "_" + name;
  // END is one past the last frame: start 1 and count 8 give START 1, END 9, LENGTH 8.
  return Define(prefix + "_START", start) + Define(prefix + "_END", start + count) +
         Define(prefix + "_LENGTH", count) + "\r\n";
}

std::string AnimationEndQcText() { return "\r\n"; }

}  // namespace ORVA
