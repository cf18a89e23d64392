#include "container_dump.h"

#include <unordered_map>
#include <unordered_set>

#include "container_format.h"
#include "resource_summary.h"

using namespace OXP;

namespace {

class DumpBuilder {
 public:
  explicit DumpBuilder(orlMediaContainer& container) : container_(container) {}

  // Each step fills the dump as it goes, so a step that throws leaves what
  // it read before in place.
  void Build(ContainerDump* dump) {
    dump->readUpTo = PositionOf(container_.Records());
    ReadTableOfContents(dump);
    WalkSiblings(container_.Records(), 0, dump, &dump->records);
    dump->readUpTo = dump->fileSize;
    MarkFoundRecords(dump);
    ReadHintGroups(dump);
  }

  // Marks the entries whose record the walk met (so far, when it stopped).
  void MarkFoundRecords(ContainerDump* dump) const {
    for (TocEntryDump& entry : dump->tableOfContents)
      entry.recordFound = recordPositions_.count(entry.position) != 0;
  }

 private:
  uint32_t PositionOf(const orlMemReader& reader) const {
    return static_cast<uint32_t>(reader.Position() - container_.Whole().Position());
  }

  void ReadTableOfContents(ContainerDump* dump) {
    orlResourceCursor toc = container_.FindFirstRecord(orlString(kTableOfContentsType));
    if (!toc.IsFound()) return;
    dump->hasTableOfContents = true;
    orlMemReader data = toc.ParseHeader();
    const om::Where countAt = data.Here();
    const uint32_t count = data.ReadUInt32();
    data.RequireRecords(count, kTocEntrySize, "entries", countAt);
    dump->tableOfContents.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      TocEntryDump entry;
      const orlStringRef name = data.ReadOptionalStringRef();
      entry.name = CopyString(name);
      entry.owner = CopyString(data.ReadOptionalStringRef());
      entry.type = CopyString(data.ReadStringRef());
      entry.position = data.ReadUInt32();
      // The first entry for a position names its record.
      entryAt_.emplace(entry.position, dump->tableOfContents.size());
      nameAt_.emplace(entry.position, name);
      dump->tableOfContents.push_back(entry);
    }
  }

  // The records of one sibling range, in file order, with their children,
  // appended to *records one by one.
  void WalkSiblings(orlMemReader range, uint32_t depth, ContainerDump* dump, std::vector<RecordDump>* records) {
    while (!range.IsEmpty()) {
      if (depth == 0) dump->readUpTo = PositionOf(range);
      // The table of contents name goes with the record, so a failure inside it names it.
      auto name = depth == 0 ? nameAt_.find(PositionOf(range)) : nameAt_.end();
      orlResourceCursor cursor(&container_, range, name != nameAt_.end() ? name->second : orlStringRef());
      orlMemReader data = cursor.ParseHeader();
      RecordDump record;
      record.type = CopyString(cursor.TypeName());
      record.position = PositionOf(range);
      record.dataSize = data.Remaining();
      record.totalSize = cursor.TotalSize();
      recordPositions_.insert(record.position);
      auto entry = entryAt_.find(record.position);
      if (entry != entryAt_.end()) {
        const TocEntryDump& toc = dump->tableOfContents[entry->second];
        record.inTableOfContents = true;
        record.name = toc.name;
        record.owner = toc.owner;
      }
      try {
        record.summary = SummarizeResource(cursor.TypeName(), data);
      } catch (const orlException& e) {
        record.summaryError = e.Message();
        om::Error error = e.ToError();
        error.where.record.clear();  // the record is the one shown above the mark
        record.summaryErrorDetail = error.Detail();
        if (dump->malformedRecords++ == 0) dump->firstMalformed = e.ToError();
      }
      const bool hasChildren = !cursor.Children().IsEmpty();
      if (hasChildren && depth + 1 >= kDumpDepthLimit) record.childrenOmitted = true;
      records->push_back(std::move(record));
      if (hasChildren && depth + 1 < kDumpDepthLimit)
        WalkSiblings(cursor.Children(), depth + 1, dump, &records->back().children);
      range.Skip(cursor.TotalSize());
    }
  }

  // Every top-level hint record in file order; its key comes from the table
  // of contents entry that points at it.
  void ReadHintGroups(ContainerDump* dump) {
    orlMemReader range = container_.Records();
    while (!range.IsEmpty()) {
      orlResourceCursor cursor(&container_, range);
      orlMemReader data = cursor.ParseHeader();
      if (RefEquals(cursor.TypeName(), kHintsType)) {
        HintGroupDump group;
        group.position = PositionOf(range);
        auto entry = entryAt_.find(group.position);
        if (entry != entryAt_.end() && dump->tableOfContents[entry->second].type.text == kHintsType)
          group.key = dump->tableOfContents[entry->second].name;
        const om::Where countAt = data.Here();
        const uint32_t count = data.ReadUInt32();
        data.RequireRecords(count, kHintEntrySize, "hints", countAt);
        group.hints.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
          HintDump hint;
          hint.type = CopyString(data.ReadStringRef());
          hint.element = CopyString(data.ReadStringRef());
          hint.count = data.ReadInt32();
          group.hints.push_back(hint);
        }
        dump->hintGroups.push_back(std::move(group));
      }
      range.Skip(cursor.TotalSize());
    }
  }

  orlMediaContainer& container_;
  std::unordered_map<uint32_t, size_t> entryAt_;
  std::unordered_map<uint32_t, orlStringRef> nameAt_;  // first entry's name per position
  std::unordered_set<uint32_t> recordPositions_;
};

}  // namespace

ContainerDump DumpContainer(orlMediaContainer& container, uint32_t fileSize) {
  ContainerDump dump;
  dump.fileSize = fileSize;
  // The head was checked by Open; it is read again here for the figures only.
  orlMemReader head = container.Whole();
  head.Skip(kContainerMagicSize);
  dump.version = head.ReadUInt32();
  dump.characterCount = head.ReadUInt32();
  dump.stringCount = container.StringCount();
  DumpBuilder builder(container);
  try {
    builder.Build(&dump);
  } catch (const orlException& e) {
    dump.stopped = true;
    dump.stop = e.ToError();
    builder.MarkFoundRecords(&dump);
  }
  return dump;
}

namespace {

// A container whose head broke: the file's size and the head's figures that
// lie before the fault (version at byte 8, character count at 12, string
// count at 16), each read only when the reader had passed it.
ContainerDump BrokenHead(const orlMemReader& whole, const om::Error& stop) {
  ContainerDump dump;
  dump.fileSize = whole.Remaining();
  dump.stopped = true;
  dump.stop = stop;
  dump.headBroken = true;
  dump.headFigures = 0;
  if (whole.Remaining() < kContainerMagicSize) return dump;
  uint32_t* figures[] = {&dump.version, &dump.characterCount, &dump.stringCount};
  orlMemReader head = whole;
  head.Skip(kContainerMagicSize);
  for (uint32_t* figure : figures) {
    const int64_t at = static_cast<int64_t>(head.Offset());
    if (!stop.where.HasOffset() || stop.where.offset <= at || head.Remaining() < 4) break;
    *figure = head.ReadUInt32();
    ++dump.headFigures;
  }
  return dump;
}

}  // namespace

ContainerDump DumpContainerBytes(const std::vector<uint8_t>& bytes, const std::string& fileName) {
  if (bytes.size() > UINT32_MAX)
    throw orlMalformedDataException(om::Where(), "the file is larger than a container can be (4 GiB)");
  const orlMemReader whole(bytes.data(), static_cast<uint32_t>(bytes.size()));
  orlMediaContainer container;
  try {
    container.Open(whole);
  } catch (const orlException& e) {
    ContainerDump dump = BrokenHead(whole, e.ToError());
    dump.fileName = fileName;
    return dump;
  }
  ContainerDump dump = DumpContainer(container, static_cast<uint32_t>(bytes.size()));
  dump.fileName = fileName;
  return dump;
}
