#include "json_text.h"

#include <cmath>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when the bytes there are not one.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t length = 0;
  uint32_t minimum = 0;
  uint32_t value = 0;
  if (c >= 0xC2 && c <= 0xDF) { length = 2; minimum = 0x80; value = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { length = 3; minimum = 0x800; value = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { length = 4; minimum = 0x10000; value = c & 0x07; }
  else return 0;
  if (s.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

// A JSON string; bytes that are not valid UTF-8 are taken as Latin-1 code
// points, so any name gives valid JSON.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t length = c >= 0x80 ? Utf8SequenceLength(s, i) : 0) {
      out.append(s, i, length);
      i += length;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
      ++i;
    }
  }
  return out + "\"";
}

std::string JsonReal(double value) {
  if (!std::isfinite(value)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}
