#include "dump_file.h"

#include "container_dump.h"
#include "dpm_checks.h"
#include "dpm_reader.h"
#include "dpm_report.h"
#include "orl_exceptions.h"
#include "reports.h"
#include "text_quote.h"

namespace {

std::string OptionalQuoted(const DumpString& s) { return s.present ? QuotedText(s.text) : "-"; }

DumpOutcome DumpDpm(const std::vector<uint8_t>& bytes, const std::string& fileName, const DumpOptions& options) {
  DumpOutcome outcome;
  om::dpm::Model model;
  om::dpm::ReadError error;
  if (!om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &error)) {
    outcome.messages = "omdump: " + fileName + ": " + error.Message() + "\n";
    outcome.status = 1;
    return outcome;
  }
  const om::dpm::CheckReport checks = om::dpm::CheckModel(model);
  outcome.report = options.json ? RenderDpmJson(model, checks, fileName)
                                : RenderDpmText(model, checks, fileName, options.allFrames);
  return outcome;
}

DumpOutcome DumpContainerFile(const std::vector<uint8_t>& bytes, const std::string& fileName,
                              const DumpOptions& options) {
  DumpOutcome outcome;
  ContainerDump dump;
  try {
    dump = DumpContainerBytes(bytes, fileName);
  } catch (const OXP::orlException& e) {
    outcome.messages = "omdump: " + fileName + ": " + e.Message() + "\n";
    outcome.status = 1;
    return outcome;
  }
  outcome.report = options.json ? RenderJson(dump) : RenderText(dump);
  // A table of contents entry that points where no record starts means the
  // container was cut or patched: the resource it names cannot be found.
  for (size_t i = 0; i < dump.tableOfContents.size(); ++i) {
    const TocEntryDump& entry = dump.tableOfContents[i];
    if (entry.recordFound) continue;
    outcome.messages += "omdump: " + fileName + ": table of contents entry " + std::to_string(i) + " (name " +
                        OptionalQuoted(entry.name) + ", type " + OptionalQuoted(entry.type) + ") points at " +
                        std::to_string(entry.position) + ", where no record starts\n";
    outcome.status = 1;
  }
  if (dump.malformedRecords > 0) {
    outcome.messages += "omdump: " + fileName + ": " + std::to_string(dump.malformedRecords) +
                        " record(s) whose data does not fit their layout\n";
    outcome.status = 1;
  }
  return outcome;
}

}  // namespace

DumpOutcome DumpFileBytes(const std::vector<uint8_t>& bytes, const std::string& fileName, const DumpOptions& options) {
  if (om::dpm::LooksLikeDpm(bytes.data(), bytes.size())) return DumpDpm(bytes, fileName, options);
  return DumpContainerFile(bytes, fileName, options);
}
