// The DPM file's layout is defined once, in formats/dpm (dpm_format.h and
// dpm_layout_plan.h). This header gives the converter the one figure it
// checks before converting.
#pragma once
#include <cstdint>

#include "dpm_format.h"

namespace ORVA {

// Offsets and the file size are 32-bit fields.
inline constexpr uint64_t kDpmMaxFileSize = om::dpm::kMaxFileSize;

}  // namespace ORVA
