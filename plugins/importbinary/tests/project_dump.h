// Compact text views of a project for table-driven tests: the resource tree
// with names and data bytes, and the hint groups.
#pragma once
#include <string>

#include "om_project.h"

// Top-level resources in creation order, separated by "; ". One object reads
// Type(name,owner) with names quoted and "-" for none, then " <hex data>" when it
// has data and " { children }" when it has children, e.g.
//   A(-,-) { B("n",-) 0000002a }
std::string DumpResources(const MediaProject* project);

// Hint groups in list order (newest first), pairs newest first, as
// key:ResourceType/Element=count separated by "; " ("-" for no key).
std::string DumpHints(const MediaProject* project);
