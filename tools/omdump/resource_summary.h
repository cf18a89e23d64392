// One-line summaries of the known resource types, read from a record's data
// with the layouts of om_schema.h and om_vector_schema.h.
#pragma once
#include <vector>

#include "dump_model.h"
#include "orl_mem_reader.h"
#include "orl_string_ref.h"

// Bone names shown in an AX3Skeleton summary.
inline constexpr uint32_t kSummaryBoneNames = 4;

// The summary of a record of the given type; empty for unknown types. Throws
// orlException when the data does not fit the type's layout.
std::vector<SummaryField> SummarizeResource(const OXP::orlStringRef& type, OXP::orlMemReader data);

DumpString CopyString(const OXP::orlStringRef& ref);
bool RefEquals(const OXP::orlStringRef& ref, const char* text);
