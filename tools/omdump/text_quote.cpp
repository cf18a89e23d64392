/*
 * Routes the text report's name quoting through the DPM checks' QuotedName.
 */
#include "text_quote.h"

#include "dpm_checks.h"

std::string QuotedText(const std::string& text) { return om::dpm::QuotedName(text); }
