#include "dump_file.h"

#include "container_dump.h"
#include "dpm_checks.h"
#include "dpm_reader.h"
#include "dpm_report.h"
#include "error_report.h"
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
    // The kind of file and its size, then where and why reading stopped.
    om::Error failure = error;
    failure.what = "Could not read " + fileName;
    outcome.report = options.json ? RenderDpmFailureJson(failure, fileName, bytes.size())
                                  : RenderDpmFailureText(failure, fileName, bytes.size());
    failure.where.file = fileName;
    outcome.messages = om::tools::ErrorReport("omdump", failure);
    outcome.status = 1;
    return outcome;
  }
  const om::dpm::CheckReport checks = om::dpm::CheckModel(model);
  outcome.report = options.json ? RenderDpmJson(model, checks, fileName)
                                : RenderDpmText(model, checks, fileName, options.allFrames);
  return outcome;
}

// "omdump: <file>: <what>", then the detail line naming the file, the byte,
// the record and the reason.
std::string FailureLines(const std::string& fileName, om::Error error) {
  error.where.file = fileName;
  std::string lines = "omdump: " + fileName + ": " + error.what + "\n";
  const std::string detail = error.Detail();
  if (detail != fileName) lines += "       " + detail + "\n";
  return lines;
}

DumpOutcome DumpContainerFile(const std::vector<uint8_t>& bytes, const std::string& fileName,
                              const DumpOptions& options) {
  DumpOutcome outcome;
  ContainerDump dump;
  try {
    dump = DumpContainerBytes(bytes, fileName);
  } catch (const OXP::orlException& e) {
    outcome.messages = FailureLines(fileName, e.ToError());
    outcome.status = 1;
    return outcome;
  }
  // A dump that stopped shows what was read before, then says where and why.
  outcome.report = options.json ? RenderJson(dump) : RenderText(dump);
  if (dump.stopped) {
    outcome.messages = FailureLines(fileName, dump.stop);
    outcome.status = 1;
  }
  // A table of contents entry that points where no record starts means the
  // container was cut or patched: the resource it names cannot be found.
  // Unless reading stopped early, before the record could be reached.
  for (size_t i = 0; i < dump.tableOfContents.size() && !dump.stopped; ++i) {
    const TocEntryDump& entry = dump.tableOfContents[i];
    if (entry.recordFound) continue;
    outcome.messages += "omdump: " + fileName + ": table of contents entry " + std::to_string(i) + " (name " +
                        OptionalQuoted(entry.name) + ", type " + OptionalQuoted(entry.type) + ") points at " +
                        std::to_string(entry.position) + ", where no record starts\n";
    outcome.status = 1;
  }
  if (dump.malformedRecords > 0) {
    om::Error first = dump.firstMalformed;
    first.what = std::to_string(dump.malformedRecords) + " record(s) whose data does not fit their layout";
    outcome.messages += FailureLines(fileName, first);
    outcome.status = 1;
  }
  return outcome;
}

}  // namespace

DumpOutcome DumpFileBytes(const std::vector<uint8_t>& bytes, const std::string& fileName, const DumpOptions& options) {
  if (om::dpm::LooksLikeDpm(bytes.data(), bytes.size())) return DumpDpm(bytes, fileName, options);
  return DumpContainerFile(bytes, fileName, options);
}
