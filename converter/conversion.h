// One conversion from a container image in memory to a DPM stream: load the
// skeleton, mesh group, link and animations, check the model, write it. The
// side-file state (side_files.h) must be set up by the caller; the lines of
// every frame are added to it while the DPM file is written.
#pragma once
#include <cstdint>
#include <string>

#include "orl_file_system.h"

namespace ORVA {

enum class ConversionStatus {
  kConverted,
  kRefused,       // message says why (load failure or missing model part)
  kTooLarge,      // the DPM file would pass what its 32-bit offsets address
  kWriteFailed,   // a write or seek on the DPM stream failed
};

struct ConversionResult {
  ConversionStatus status;
  std::string message;  // for kRefused
};

// Converts the image. Library exceptions raised while writing (an oversized
// or unallocatable table) leave this function. `maxDpmSize` bounds the DPM
// file (kDpmMaxFileSize for the program; less where memory is tight).
ConversionResult ConvertImage(const uint8_t* image, uint32_t size, OXP::orlFileStream* dpm, uint64_t maxDpmSize);

}  // namespace ORVA
