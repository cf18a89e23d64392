/*
 * Decodes the two forms of buffer URI and derives file paths from them. DecodeDataUri unpacks the
 * base64 text after the comma, and DecodeRelativeUri refuses schemes and absolute paths and undoes
 * percent escapes. ResolveBeside joins a name to the folder of the .gltf file, and FileStem strips
 * folder and extension. Failures go through Refuse with the caller's JSON path.
 */
#include "gltf_uri.h"

#include "gltf_error.h"

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  // Both the standard and the URL-safe alphabets are read, so '-' and '_' decode as 62 and 63.
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsDataUri(const std::string& uri) { return uri.compare(0, 5, "data:") == 0; }

std::vector<uint8_t> DecodeDataUri(const std::string& uri, const std::string& path) {
  const size_t comma = uri.find(',');
  if (comma == std::string::npos) Refuse(path, "the data URI has no ','");
  const std::string header = uri.substr(0, comma);
  // Only the end of the header is checked: "data:application/octet-stream;base64" passes,
  // "data:text/plain" does not.
  if (header.size() < 7 || header.compare(header.size() - 7, 7, ";base64") != 0) {
    Refuse(path, "the data URI is not base64 (\"%s\")", header.substr(0, 60).c_str());
  }
  std::vector<uint8_t> bytes;
  // An upper bound: every four characters give at most three bytes.
  bytes.reserve((uri.size() - comma) / 4 * 3 + 3);
  uint32_t accumulator = 0;
  int bits = 0;
  size_t end = uri.size();
  while (end > comma + 1 && uri[end - 1] == '=') --end;  // padding
  for (size_t i = comma + 1; i < end; ++i) {
    const int value = Base64Value(uri[i]);
    if (value < 0) Refuse(path, "character %zu of the data URI is not a base64 character", i);
    // Each character adds six bits; once eight are waiting the top eight become a byte. Example:
    // "TQ" gives 19 then 16; accumulator 19 << 6 | 16 = 1232 with 12 bits, so 1232 >> 4 = 77 is
    // written and 4 bits are left over and dropped at the end.
    accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(accumulator >> bits));
    }
  }
  return bytes;
}

std::string DecodeRelativeUri(const std::string& uri, const std::string& path) {
  if (uri.empty()) Refuse(path, "the URI is empty");
  if (uri[0] == '/' || uri[0] == '\\') Refuse(path, "\"%s\" is an absolute path; only relative file names are read", uri.c_str());
  // A scheme is letters, digits, '+', '-', '.' before the first ':'.
  const size_t colon = uri.find(':');
  if (colon != std::string::npos && uri.find('/') > colon) {
    Refuse(path, "\"%s\" is not a relative file name or a data: URI", uri.c_str());
  }
  std::string decoded;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      decoded += uri[i];
      continue;
    }
    // i + 2 < size makes sure both digits exist, so a "%4" at the end is refused.
    const int high = i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
    const int low = i + 2 < uri.size() ? HexValue(uri[i + 2]) : -1;
    if (high < 0 || low < 0) Refuse(path, "character %zu of \"%s\": '%%' is not followed by two hex digits", i, uri.c_str());
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0') Refuse(path, "character %zu of \"%s\": %%00 is not a file name character", i, uri.c_str());
    decoded += c;
    i += 2;
  }
  return decoded;
}

std::string ResolveBeside(const std::string& base, const std::string& relative) {
  const size_t slash = base.find_last_of('/');
  // Only '/' separates folders in base, unlike FileStem, which also splits on backslash.
  if (slash == std::string::npos) return relative;
  return base.substr(0, slash + 1) + relative;
}

std::string FileStem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // dot != 0 keeps a name such as ".hidden" whole.
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}
