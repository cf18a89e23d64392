// What omdump shows of a container, decoded once and then rendered as text or
// JSON. Strings are copied out of the container, so a dump outlives the block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "om_error.h"

// A string of the container; absent for an optional reference of 0.
struct DumpString {
  bool present = false;
  std::string text;
};

// One value of a resource summary. Numbers, names and name lists are kept
// apart so the JSON output can give each its own type.
struct SummaryField {
  enum Kind { kCount, kReal, kName, kNameList, kFlagCounts };
  Kind kind = kCount;
  std::string key;    // JSON key
  std::string label;  // text label
  int64_t count = 0;
  double real = 0.0;
  DumpString name;
  std::vector<DumpString> names;
  std::vector<std::pair<uint32_t, uint32_t>> flagCounts;  // (flags, tracks) ascending by flags
};

struct RecordDump {
  DumpString type;
  uint32_t position = 0;  // of the 12-byte header
  uint32_t dataSize = 0;
  uint32_t totalSize = 0;  // header, data and children
  bool inTableOfContents = false;
  DumpString name;   // from the table of contents entry, when there is one
  DumpString owner;
  std::vector<SummaryField> summary;  // empty for types without a decoder
  std::string summaryError;           // the reader's message when the data breaks its layout
  std::string summaryErrorDetail;     // and where and why: "byte <offset>: <reason>"
  bool childrenOmitted = false;       // nested deeper than the dump shows
  std::vector<RecordDump> children;
};

struct TocEntryDump {
  DumpString name;
  DumpString owner;
  DumpString type;
  uint32_t position = 0;
  bool recordFound = false;  // a record header starts at that position
};

struct HintDump {
  DumpString type;
  DumpString element;
  int32_t count = 0;
};

struct HintGroupDump {
  DumpString key;  // absent for a group without key (no table of contents entry)
  uint32_t position = 0;
  std::vector<HintDump> hints;
};

struct ContainerDump {
  std::string fileName;
  uint32_t fileSize = 0;
  uint32_t version = 0;
  uint32_t stringCount = 0;
  uint32_t characterCount = 0;
  bool hasTableOfContents = false;
  std::vector<TocEntryDump> tableOfContents;
  std::vector<HintGroupDump> hintGroups;
  std::vector<RecordDump> records;
  uint32_t malformedRecords = 0;  // records whose summary could not be decoded
  om::Error firstMalformed;       // the first of them: where and why
  // The structure broke before everything was read: what is above is what
  // could be read, `stop` says where and why reading stopped.
  bool stopped = false;
  om::Error stop;
  uint32_t readUpTo = 0;  // top-level records from this position on could not be read
  // The head (id, version, string table) broke: nothing after it was read,
  // and of its figures (version, character count, string count, in file
  // order) only the first headFigures were read before the fault.
  bool headBroken = false;
  int headFigures = 3;
};
