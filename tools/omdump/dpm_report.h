// What omdump shows of a DPM model: the header (file size, counts, overall
// bounds and radii), the bone tree, each mesh (texture, vertices, triangles,
// influences per vertex as a histogram, the range of the weight sums), the
// frames, and one warning line per violation of what engines check.
#pragma once
#include <string>

#include "dpm_checks.h"
#include "dpm_model.h"
#include "om_error.h"

// Text for people; with allFrames false, long frame lists show their start
// and end only.
std::string RenderDpmText(const om::dpm::Model& model, const om::dpm::CheckReport& checks,
                          const std::string& fileName, bool allFrames);
// JSON for scripts: every frame, and the warnings as a list of strings.
std::string RenderDpmJson(const om::dpm::Model& model, const om::dpm::CheckReport& checks,
                          const std::string& fileName);

// A model the reader refused (error: "Could not read <file>", where and
// why): what could be read, the kind of file and its size, then where and
// why reading stopped; as text and as JSON with a "stopped" member.
std::string RenderDpmFailureText(const om::Error& error, const std::string& fileName, size_t fileSize);
std::string RenderDpmFailureJson(const om::Error& error, const std::string& fileName, size_t fileSize);

// Frame lists longer than this are abbreviated in text: the first
// kFramesShownFirst and the last kFramesShownLast frames.
inline constexpr size_t kFramesAbbreviatedAbove = 12;
inline constexpr size_t kFramesShownFirst = 8;
inline constexpr size_t kFramesShownLast = 2;
