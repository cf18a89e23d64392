// Running omedia in a scratch folder for the process tests, and reading what
// it left there.
#pragma once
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

// A file's text, or "<missing>".
inline std::string ReadText(const std::string& path) {
  Bytes bytes;
  if (!ReadFileBytes(path, &bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}
