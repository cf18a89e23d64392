/*
 * Turns a ContainerDump into omdump's text report, built up in one string. The report runs head
 * line, head figures, table of contents, hint groups, the record tree, and then the malformed
 * count and the stop line. Names go through QuotedText, absent strings print as "-", and plain
 * type names print bare. When the head broke, only the figures read before the fault and the stop
 * line are printed. Records render recursively, indented two spaces per nesting level.
 */
#include <cstdio>

#include "reports.h"
#include "text_quote.h"

namespace {

// A missing name prints as "-", as in "name - owner".
std::string Quoted(const DumpString& s) { return s.present ? QuotedText(s.text) : "-"; }

// A type name unquoted when it is plain, quoted otherwise.
std::string TypeText(const DumpString& s) {
  // An empty type is quoted so that it still shows as a visible token.
  if (!s.present || s.text.empty()) return Quoted(s);
  // Any space, control byte, byte of 0x7F or above, quote or backslash forces quoting. "3DPoints"
  // stays bare; "a b" is quoted.
  for (unsigned char c : s.text)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\') return Quoted(s);
  return s.text;
}

std::string Number(uint64_t value) { return std::to_string(value); }

std::string FieldText(const SummaryField& field) {
  std::string out = field.label + " ";
  switch (field.kind) {
    case SummaryField::kCount:
      return out + std::to_string(field.count);
    case SummaryField::kReal: {
      char text[32];
      // %g drops trailing zeros, so 24 prints as "24" and 2.5 as "2.5".
      std::snprintf(text, sizeof text, "%g", field.real);
      return out + text;
    }
    case SummaryField::kName:
      return out + Quoted(field.name);
    case SummaryField::kNameList: {
      // Names are space-separated, as in first bones "root" "arm" "tip".
      for (size_t i = 0; i < field.names.size(); ++i) out += (i ? " " : "") + Quoted(field.names[i]);
      return out;
    }
    case SummaryField::kFlagCounts: {
      for (size_t i = 0; i < field.flagCounts.size(); ++i) {
        char text[48];
        // Flags print as two uppercase hex digits, with the entries joined by ", ", as in "0x57
        // x1, 0x7E x1".
        std::snprintf(text, sizeof text, "%s0x%02X x%u", i ? ", " : "", field.flagCounts[i].first,
                      field.flagCounts[i].second);
        out += text;
      }
      return out;
    }
  }
  // A kind outside the switch yields only the label.
  return out;
}

void RenderRecord(const RecordDump& record, size_t depth, std::string* out) {
  // Top-level records get 2 spaces and their children 4. Summary and error lines under a record
  // add 2 more.
  const std::string indent(2 * (depth + 1), ' ');
  std::string line = indent + TypeText(record.type);
  // Only records named in the table of contents carry a name and owner. A child such as Texture
  // shows neither.
  if (record.inTableOfContents) line += " name " + Quoted(record.name) + " owner " + Quoted(record.owner);
  line += " at " + Number(record.position) + ", data " + Number(record.dataSize) + " bytes";
  // The count also appears when children were omitted, and it then reads 0 children.
  if (!record.children.empty() || record.childrenOmitted)
    line += ", " + Number(record.children.size()) + (record.children.size() == 1 ? " child" : " children");
  *out += line + "\n";
  if (!record.summary.empty()) {
    std::string summary = indent + "  = ";
    for (size_t i = 0; i < record.summary.size(); ++i) summary += (i ? ", " : "") + FieldText(record.summary[i]);
    *out += summary + "\n";
  }
  // The layout fault is printed under the record, with the reader's detail indented two spaces
  // further.
  if (!record.summaryError.empty()) {
    *out += indent + "  ! data does not fit the layout: " + record.summaryError + "\n";
    if (!record.summaryErrorDetail.empty()) *out += indent + "    " + record.summaryErrorDetail + "\n";
  }
  if (record.childrenOmitted) *out += indent + "  ! children nested too deep, not shown\n";
  for (const RecordDump& child : record.children) RenderRecord(child, depth + 1, out);
}

}  // namespace

std::string RenderText(const ContainerDump& dump) {
  std::string out = "Container " + Quoted(DumpString{true, dump.fileName}) + ", " + Number(dump.fileSize) +
                    " bytes\n";
  // The head figures are read in the order version, characters, strings, but printed with the
  // strings first. headFigures 2 gives "version 1, 240 characters".
  if (dump.headBroken) {
    // Only the figures read before the fault, then where and why reading stopped.
    if (dump.headFigures >= 1) out += "  version " + Number(dump.version);
    if (dump.headFigures >= 3) out += ", " + Number(dump.stringCount) + " strings";
    if (dump.headFigures >= 2) out += ", " + Number(dump.characterCount) + " characters";
    if (dump.headFigures >= 1) out += "\n";
    return out + "\nReading stopped: " + dump.stop.what + ": " + dump.stop.Detail() + "\n";
  }
  out += "  version " + Number(dump.version) + ", " + Number(dump.stringCount) + " strings, " +
         Number(dump.characterCount) + " characters\n\n";

  if (dump.hasTableOfContents) {
    out += "Table of contents: " + Number(dump.tableOfContents.size()) + " entries\n";
    for (const TocEntryDump& entry : dump.tableOfContents) {
      out += "  name " + Quoted(entry.name) + " owner " + Quoted(entry.owner) + " type " + TypeText(entry.type) +
             " at " + Number(entry.position);
      // From the record where reading stopped on, the walk could not tell.
      const bool read = !dump.stopped || entry.position < dump.readUpTo;
      // A found record gets a bare line. A missing one is "no record starts there" inside the part
      // that was read, and "not read" past readUpTo.
      out += entry.recordFound ? "\n" : read ? " (no record starts there)\n" : " (not read)\n";
    }
  } else {
    out += "Table of contents: none\n";
  }

  out += "\nHint groups: " + Number(dump.hintGroups.size()) + "\n";
  for (const HintGroupDump& group : dump.hintGroups) {
    out += "  key " + Quoted(group.key) + " at " + Number(group.position) + ": " + Number(group.hints.size()) +
           " hints\n";
    for (const HintDump& hint : group.hints)
      out += "    " + TypeText(hint.type) + " / " + TypeText(hint.element) + " / " + std::to_string(hint.count) + "\n";
  }

  out += "\nRecords:\n";
  for (const RecordDump& record : dump.records) RenderRecord(record, 0, &out);
  // Both lines follow the record tree, so every record read before a fault still appears above
  // them.
  if (dump.malformedRecords > 0)
    out += "\n" + Number(dump.malformedRecords) + " record(s) with data that does not fit their layout\n";
  if (dump.stopped) out += "\nReading stopped: " + dump.stop.what + ": " + dump.stop.Detail() + "\n";
  return out;
}
