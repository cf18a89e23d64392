#include "orl_file_system.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace OXP {

namespace {

constexpr char kFallbackDirectory[] = "idassets/";

// Opens the file at path and measures its size (end position, then back to
// the start).
// A file whose size cannot be told or does not fit 32 bits is not opened,
// since a wrong size would make callers read only part of it.
std::FILE* OpenMeasured(const orlString& path, const char* mode, uint32_t* size) {
  // The C library opens directories for reading too; they are not files here.
  std::error_code ignored;
  if (std::filesystem::is_directory(path.Text(), ignored)) return nullptr;
  std::FILE* file = std::fopen(path.Text(), mode);
  if (!file) return nullptr;
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  if (end < 0 || static_cast<unsigned long>(end) > UINT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<uint32_t>(end);
  return file;
}

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace

orlCFSFileSystem::orlCFSFileSystem(const char* root) : root_(root) {}

orlFileStream* orlCFSFileSystem::OpenFile(const orlString& name, bool writable) {
  try {
    const char* mode = writable ? "rb+" : "rb";
    uint32_t size = 0;
    std::FILE* file = OpenMeasured(root_ + name, mode, &size);
    if (!file) file = OpenMeasured(root_ + kFallbackDirectory + name, mode, &size);
    if (!file) return nullptr;
    return new orlCFSFileStream(file, size);
  } catch (const orlException&) {
    return nullptr;  // a path beyond the string limit cannot name a file we open
  }
}

bool orlCFSFileSystem::FileExists(const orlString& name) {
  orlFileStream* stream = OpenFile(name, false);
  if (!stream) return false;
  delete stream;
  return true;
}

orlFileStream* orlCFSFileSystem::CreateFile(const orlString& name) {
  try {
    // Every prefix of the name that ends before a separator is a directory to
    // make; failures are ignored because the directory usually exists already.
    const char* text = name.Text();
    for (uint32_t i = 0; i < name.Length(); ++i) {
      if (!IsSeparator(text[i])) continue;
      std::error_code ignored;
      std::filesystem::create_directory(std::string(root_.Text()) + std::string(text, i), ignored);
    }
    std::FILE* file = std::fopen((root_ + name).Text(), "wb");
    if (!file) return nullptr;
    return new orlCFSFileStream(file, 0);
  } catch (const orlException&) {
    return nullptr;
  }
}

}  // namespace OXP
