// Names in omdump's text reports.
#pragma once
#include <string>

// Quoted, with bytes outside printable ASCII (and the quote and backslash)
// shown as \xHH, so a crafted name cannot send control bytes to a terminal.
std::string QuotedText(const std::string& text);
