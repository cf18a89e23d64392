// One conversion from a container image in memory to a DPM stream: load the
// skeleton, mesh group, link and animations, check the model, write it. The
// side files are made afterwards from `animations` (side_files.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dpm_sink.h"
#include "om_error.h"
#include "side_files.h"

namespace ORVA {

enum class ConversionStatus {
  kConverted,
  kRefused,       // message says why (load failure or missing model part)
  kTooLarge,      // the DPM file would pass what its 32-bit offsets address
  kWriteFailed,   // a write or seek on the DPM stream failed
};

// What was written, for the side files and the summary.
struct ConvertedModel {
  uint32_t bones = 0;
  uint32_t meshes = 0;
  uint64_t vertices = 0;
  uint64_t triangles = 0;
  uint64_t frames = 0;  // DPM frames, the reference frame included
  std::vector<AnimationFrames> animations;  // in DPM frame order
};

struct ConversionResult {
  ConversionStatus status = ConversionStatus::kConverted;
  // For kRefused: the first line (what), and where in the image and why when
  // a loader knows (the file name is the caller's to add).
  om::Error error;
  ConvertedModel model;  // for kConverted
  std::vector<std::string> warnings;  // for kConverted: animations that do not fit the skeleton
};

// Converts the image. Library exceptions raised while writing (an oversized
// or unallocatable table) leave this function. `maxDpmSize` bounds the DPM
// file (om::dpm::kMaxFileSize for the program; less where memory is tight).
// Up to `threads` threads sample the frames (kAutomaticThreads: as many as
// pay, frame_pass.h); the bytes do not depend on it.
//
// Without `model` the container must hold one model (container_models.h),
// which is converted with every animation. With `model`, that model is
// converted with its own animations and those of no model; a name the
// container does not hold is refused with the names it holds.
ConversionResult ConvertImage(const uint8_t* image, uint32_t size, DpmSink* dpm, uint64_t maxDpmSize,
                              unsigned threads = 1, const std::optional<std::string>& model = std::nullopt);

}  // namespace ORVA
