// How the glTF import refuses a file: every check throws a GltfRefusal that
// names the place (a JSON pointer into the document such as
// "/accessors/3", or empty for the container around it) and the reason.
// The command catches it, prints "glTF import failed" and the detail line,
// and ends the run; nothing has been written to the project by then.
#pragma once
#include <string>

struct GltfRefusal {
  std::string path;    // JSON pointer, e.g. "/meshes/0/primitives/1/indices"; empty: the file as a whole
  std::string reason;  // e.g. "index 7 is not below the 3 accessors"
};

// Throws GltfRefusal{path, formatted reason}.
[[noreturn]] void Refuse(const std::string& path, const char* format, ...) __attribute__((format(printf, 2, 3)));

// printf into a std::string (for reasons and warnings).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "glTF import failed" and "       <file>: <path>: <reason>" (the path
// left out when empty), then ends the run with exit status 1.
[[noreturn]] void FailGltfImport(const char* fileName, const GltfRefusal& refusal);
