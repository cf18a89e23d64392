// JSON values for omdump's reports: strings that are valid JSON whatever
// bytes a name holds, and numbers that are valid JSON whatever their value.
#pragma once
#include <string>

// A JSON string; bytes that are not valid UTF-8 are taken as Latin-1 code
// points, so any name gives valid JSON.
std::string JsonString(const std::string& s);
// A number with nine significant digits; null when not finite.
std::string JsonReal(double value);
