// How a tool reports a failure on standard error: "<tool>: <what>", then,
// when the error knows where or why, its detail on a line indented by seven
// spaces, as the other programs print it.
#pragma once
#include <string>

#include "om_error.h"

namespace om::tools {

// The report's text, whole lines.
std::string ErrorReport(const char* tool, const om::Error& error);

// Writes ErrorReport to standard error.
void ReportError(const char* tool, const om::Error& error);

}  // namespace om::tools
