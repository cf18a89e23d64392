// The two kinds of buffer URI the import reads: "data:" URIs with base64
// content, and relative file names, percent-decoded and resolved against the
// folder of the .gltf file. Safe on any text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// True for a URI that starts with "data:".
bool IsDataUri(const std::string& uri);

// The bytes of a "data:[<media type>];base64,<data>" URI. Refuses (at path)
// a data URI that is not base64, or a character outside the base64 alphabet.
std::vector<uint8_t> DecodeDataUri(const std::string& uri, const std::string& path);

// The file name a relative URI stands for: %XX sequences decoded. Refuses
// (at path) a URI with a scheme ("http:"), an absolute path, a broken %
// sequence or a decoded NUL.
std::string DecodeRelativeUri(const std::string& uri, const std::string& path);

// The path of a file named relative to the folder that holds base ("a/b.gltf"
// and "c.bin" give "a/c.bin"; "b.gltf" and "c.bin" give "c.bin").
std::string ResolveBeside(const std::string& base, const std::string& relative);

// The file stem of a URI or path: the part after the last '/' without its
// last extension ("textures/skin.png" gives "skin").
std::string FileStem(const std::string& path);
