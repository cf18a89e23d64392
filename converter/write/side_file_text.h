// The text of the header (.qh) and qc side files and the base name that
// prefixes every symbol in them. Lines end in CR LF; numbers are decimal.
// `base` and `name` below are already valid symbol parts (side_files.h).
//
// Frame numbers: frame 0 is the reference pose ("MESH"); animation a with
// n(a) frames takes the numbers s(a) .. s(a) + n(a) - 1, s(first) = 1,
// s(next) = s(a) + n(a).
#pragma once
#include <cstdint>
#include <string>

namespace ORVA {

// The side files' base name: the DPM's file name (no folder) without its
// last extension, so every DPM of a folder has side files of its own
// ("hero-red.dpm" -> "hero-red", "hero.v2.dpm" -> "hero.v2"). A name whose
// only dot is its first character (".dpm") is the base name whole.
std::string SideFileBaseName(const std::string& dpmFileName);

// The base name as the files' comments show it: as it is, but with control
// bytes shown as '?', so a comment stays on its line.
std::string CommentText(const std::string& baseName);

// The opening comment names the base name; the include guard uses its symbol.
std::string HeaderFileOpening(const std::string& baseName, const std::string& baseSymbol);
std::string QcFileOpening(const std::string& baseName);
std::string HeaderFileClosing();

// After the reference frame.
std::string MeshFrameHeaderLines(const std::string& base);
std::string MeshFrameQcLine(const std::string& base);

// After frame k of animation `name`, whose DPM frame number is `frameNumber`.
std::string AnimationFrameHeaderLine(const std::string& base, const std::string& name, uint64_t k,
                                     uint64_t frameNumber);
std::string AnimationFrameQcWord(const std::string& base, const std::string& name, uint64_t k);

// After the last frame of an animation starting at frame `start` with `count` frames.
std::string AnimationEndHeaderLines(const std::string& base, const std::string& name, uint64_t start,
                                    uint64_t count);
std::string AnimationEndQcText();

}  // namespace ORVA
