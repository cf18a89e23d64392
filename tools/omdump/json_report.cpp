/*
 * Turns a ContainerDump into one JSON object by string concatenation, in a fixed member order:
 * file and head figures, table of contents, hint groups, the record tree and the malformed count,
 * then a stopped member only when reading stopped early. Every string goes through JsonString and
 * every real through JsonReal, so that names holding any bytes still give valid JSON. Absent
 * strings become null.
 */
#include "json_text.h"
#include "reports.h"

namespace {

using ::JsonString;

// This overload handles optional strings. The using-declaration above keeps the std::string
// version visible beside it, because a declaration in this namespace would otherwise hide it.
std::string JsonString(const DumpString& s) { return s.present ? JsonString(s.text) : "null"; }

std::string Number(int64_t value) { return std::to_string(value); }


// Gives each summary value its own JSON type: counts as integers, reals through JsonReal, names as
// a string or null, name lists as arrays, and flag counts as an array of {flags, tracks} objects
// in the order the field holds them.
std::string FieldValue(const SummaryField& field) {
  switch (field.kind) {
    case SummaryField::kCount:
      return Number(field.count);
    case SummaryField::kReal:
      return JsonReal(field.real);
    case SummaryField::kName:
      return JsonString(field.name);
    case SummaryField::kNameList: {
      std::string out = "[";
      for (size_t i = 0; i < field.names.size(); ++i) out += (i ? ", " : "") + JsonString(field.names[i]);
      return out + "]";
    }
    case SummaryField::kFlagCounts: {
      std::string out = "[";
      for (size_t i = 0; i < field.flagCounts.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"flags\": " + Number(field.flagCounts[i].first) +
               ", \"tracks\": " + Number(field.flagCounts[i].second) + "}";
      return out + "]";
    }
  }
  // Reached only for a kind outside the enum; null keeps the object valid.
  return "null";
}

// Members sit at 2*depth+4 spaces and the closing brace at 2*depth+2, so a top-level record (depth
// 0) indents its members by 4 inside the records array and a child by 6. Every member ends with a
// comma except children, which comes last.
void RenderRecord(const RecordDump& record, size_t depth, std::string* out) {
  const std::string indent(2 * depth + 4, ' ');
  *out += "{\n" + indent + "\"type\": " + JsonString(record.type) + ",\n";
  *out += indent + "\"position\": " + Number(record.position) + ",\n";
  *out += indent + "\"dataSize\": " + Number(record.dataSize) + ",\n";
  *out += indent + "\"totalSize\": " + Number(record.totalSize) + ",\n";
  *out += indent + "\"inTableOfContents\": " + (record.inTableOfContents ? "true" : "false") + ",\n";
  *out += indent + "\"name\": " + JsonString(record.name) + ",\n";
  *out += indent + "\"owner\": " + JsonString(record.owner) + ",\n";
  // There are three cases. A type without a decoder gives a null summary. A decoding error gives
  // null plus summaryError and, when it is known, summaryErrorDetail. Otherwise the fields become
  // one object keyed by their JSON keys.
  if (record.summaryError.empty() && record.summary.empty()) {
    *out += indent + "\"summary\": null,\n";
  } else if (!record.summaryError.empty()) {
    *out += indent + "\"summary\": null,\n" + indent + "\"summaryError\": " + JsonString(record.summaryError) + ",\n";
    if (!record.summaryErrorDetail.empty())
      *out += indent + "\"summaryErrorDetail\": " + JsonString(record.summaryErrorDetail) + ",\n";
  } else {
    *out += indent + "\"summary\": {";
    for (size_t i = 0; i < record.summary.size(); ++i)
      *out += (i ? ", " : "") + JsonString(record.summary[i].key) + ": " + FieldValue(record.summary[i]);
    *out += "},\n";
  }
  *out += indent + "\"childrenOmitted\": " + (record.childrenOmitted ? "true" : "false") + ",\n";
  *out += indent + "\"children\": [";
  for (size_t i = 0; i < record.children.size(); ++i) {
    *out += i ? ", " : "";
    RenderRecord(record.children[i], depth + 1, out);
  }
  *out += "]\n" + std::string(2 * depth + 2, ' ') + "}";
}

}  // namespace

std::string RenderJson(const ContainerDump& dump) {
  std::string out = "{\n";
  out += "  \"file\": " + JsonString(dump.fileName) + ",\n";
  out += "  \"fileSize\": " + Number(dump.fileSize) + ",\n";
  // A broken head leaves the figures after the fault unread: null.
  const auto figure = [&dump](int order, uint32_t value) {
    // A figure is printed unless the head broke before it was read. With headBroken and
    // headFigures 1, version (order 0) is printed, while character count (1) and string count (2)
    // become null. The orders follow file order, not output order.
    return !dump.headBroken || dump.headFigures > order ? Number(value) : std::string("null");
  };
  out += "  \"version\": " + figure(0, dump.version) + ",\n";
  out += "  \"stringCount\": " + figure(2, dump.stringCount) + ",\n";
  out += "  \"characterCount\": " + figure(1, dump.characterCount) + ",\n";
  // Null means the container has no table of contents, which is different from an empty array.
  if (!dump.hasTableOfContents) {
    out += "  \"tableOfContents\": null,\n";
  } else {
    out += "  \"tableOfContents\": [";
    for (size_t i = 0; i < dump.tableOfContents.size(); ++i) {
      const TocEntryDump& entry = dump.tableOfContents[i];
      out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(entry.name) +
             ", \"owner\": " + JsonString(entry.owner) + ", \"type\": " + JsonString(entry.type) +
             ", \"position\": " + Number(entry.position) +
             ", \"recordFound\": " + (entry.recordFound ? "true" : "false") + "}";
    }
    out += dump.tableOfContents.empty() ? "],\n" : "\n  ],\n";
  }
  out += "  \"hintGroups\": [";
  for (size_t i = 0; i < dump.hintGroups.size(); ++i) {
    const HintGroupDump& group = dump.hintGroups[i];
    out += std::string(i ? "," : "") + "\n    {\"key\": " + JsonString(group.key) +
           ", \"position\": " + Number(group.position) + ", \"hints\": [";
    for (size_t k = 0; k < group.hints.size(); ++k) {
      const HintDump& hint = group.hints[k];
      out += std::string(k ? ", " : "") + "{\"type\": " + JsonString(hint.type) +
             ", \"element\": " + JsonString(hint.element) + ", \"count\": " + Number(hint.count) + "}";
    }
    out += "]}";
  }
  out += dump.hintGroups.empty() ? "],\n" : "\n  ],\n";
  out += "  \"records\": [";
  for (size_t i = 0; i < dump.records.size(); ++i) {
    out += i ? ", " : "";
    RenderRecord(dump.records[i], 0, &out);
  }
  out += "],\n";
  // No trailing comma here; the optional stopped member brings its own leading comma, so the
  // object stays valid either way.
  out += "  \"malformedRecords\": " + Number(dump.malformedRecords);
  // Only a dump that stopped early has this member: where and why it stopped.
  if (dump.stopped) {
    const om::Where& where = dump.stop.where;
    out += ",\n  \"stopped\": {\"message\": " + JsonString(dump.stop.what) +
           ", \"offset\": " + (where.HasOffset() ? Number(where.offset) : "null") +
           ", \"record\": " + (where.record.empty() ? "null" : JsonString(where.record)) +
           ", \"reason\": " + JsonString(dump.stop.why) + "}";
  }
  out += "\n}\n";
  return out;
}
