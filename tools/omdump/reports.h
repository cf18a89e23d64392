// Renders a ContainerDump for people (indented text) or for scripts (JSON).
#pragma once
#include <string>

#include "dump_model.h"

std::string RenderText(const ContainerDump& dump);
std::string RenderJson(const ContainerDump& dump);
