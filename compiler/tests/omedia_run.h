// Running omedia in a scratch folder for the process tests, and reading what
// it left there.
#pragma once
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.h"
#include "process.h"

struct OmediaRun {
  int status;
  std::string banner;  // the title and build lines
  std::string body;    // everything after the banner
};

inline OmediaRun RunOmedia(const std::vector<std::string>& argv, const std::string& cwd) {
  const ProcessResult result = RunProgram(argv, cwd);
  OmediaRun run = {result.signal != 0 ? -result.signal : result.status, "", result.output};
  const size_t end = result.output.find("\n\n");
  if (result.output.rfind("Orlume Media Compiler", 0) == 0 && end != std::string::npos) {
    run.banner = result.output.substr(0, end + 2);
    run.body = result.output.substr(end + 2);
  }
  return run;
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file's text, or "<missing>".
inline std::string ReadText(const std::string& path) {
  Bytes bytes;
  if (!ReadFileBytes(path, &bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}
