/*
 * Builds the whole report as one string, which ReportError writes in a single fputs; the detail
 * and hint lines appear only when they are non-empty.
 */
#include "error_report.h"

#include <cstdio>

namespace om::tools {

std::string ErrorReport(const char* tool, const om::Error& error) {
  std::string text = std::string(tool) + ": " + error.what + "\n";
  const std::string detail = error.Detail();
  if (!detail.empty()) text += "       " + detail + "\n";
  if (!error.hint.empty()) text += "       " + error.hint + "\n";
  return text;
}

void ReportError(const char* tool, const om::Error& error) {
  std::fputs(ErrorReport(tool, error).c_str(), stderr);
}

}  // namespace om::tools
