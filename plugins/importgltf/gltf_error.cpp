/*
 * Formats refusal reasons and warnings printf-style into strings, throws a GltfRefusal that
 * carries a JSON pointer and a reason, and turns a caught refusal into an om::Error passed to
 * OmFail.
 */
#include "gltf_error.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "om_fatal.h"

namespace {

std::string FormatList(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // This first call only measures the text. It walks a copy because a va_list can be read only
  // once, and the write below still needs the original.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

void Refuse(const std::string& path, const char* format, ...) {
  va_list args;
  va_start(args, format);
  GltfRefusal refusal{path, FormatList(format, args)};
  va_end(args);
  throw refusal;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatList(format, args);
  va_end(args);
  return text;
}

void FailGltfImport(const char* fileName, const GltfRefusal& refusal) {
  om::Error failure = OmError("glTF import failed", refusal.reason);
  failure.where.file = fileName;
  failure.where.record = refusal.path;
  OmFail(failure);
}
