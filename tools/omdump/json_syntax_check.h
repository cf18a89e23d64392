// A strict JSON syntax check for the fuzz target: the JSON rendering of any
// container, however odd its names, must parse.
#pragma once
#include <string>

bool IsValidJson(const std::string& text);
