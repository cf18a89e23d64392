#include "container_walker.h"

#include "container_format.h"

using namespace OXP;

namespace {

// Lookups by type and name are tried for the first strings only, so a file
// with many strings cannot make the walk quadratic in its size.
constexpr uint32_t kLookupStringLimit = 48;

void Touch(orlMemReader data, WalkTotals* totals) {
  while (!data.IsEmpty()) {
    uint8_t byte;
    data.ReadBytes(&byte, 1);
    totals->checksum += byte;
  }
}

void Touch(const orlStringRef& ref, WalkTotals* totals) {
  for (uint32_t i = 0; i < ref.length; ++i) totals->checksum += static_cast<uint8_t>(ref.pointer[i]);
}

// Parses every visited record and reads its data; its children are walked
// by position elsewhere.
class ParsingVisitor : public orlResourceIterator {
 public:
  explicit ParsingVisitor(WalkTotals* totals) : totals_(totals) {}
  void Visit(orlMediaContainer&, orlStringRef name, orlResourceCursor cursor) override {
    ++totals_->visits;
    Touch(name, totals_);
    Touch(cursor.ParseHeader(), totals_);
  }

 private:
  WalkTotals* totals_;
};

// Parses one record, reads its data and walks its children by position and by
// the type of each child.
void WalkRecord(orlResourceCursor& cursor, uint32_t depth, WalkTotals* totals) {
  orlMemReader data = cursor.ParseHeader();
  ++totals->records;
  Touch(data, totals);
  Touch(cursor.TypeName(), totals);
  if (depth >= kWalkDepthLimit) return;
  orlMemReader range = cursor.Children();
  while (!range.IsEmpty()) {
    orlResourceCursor child(cursor.Container(), range);
    WalkRecord(child, depth + 1, totals);
    orlString childType(child.TypeName());
    if (cursor.FindChild(childType).IsFound()) ++totals->found;
    ParsingVisitor visitor(totals);
    cursor.ForEachChild(childType, visitor);
    totals->checksum += cursor.CountChildren(childType);
    range.Skip(child.TotalSize());
  }
}

void WalkTableOfContents(orlMediaContainer& container, WalkTotals* totals) {
  orlResourceCursor toc = container.FindFirstRecord(kTableOfContentsType);
  if (!toc.IsFound()) return;
  orlMemReader entries = toc.ParseHeader();
  uint32_t count = entries.ReadUInt32();
  for (uint32_t i = 0; i < count && !entries.IsEmpty(); ++i) {
    orlString name = entries.ReadOptionalString();
    orlString owner = entries.ReadOptionalString();
    orlString type(entries.ReadStringRef());
    entries.Skip(4);
    if (container.FindResource(type, name).IsFound()) ++totals->found;
    totals->checksum += container.CountResources(type, owner);
  }
}

}  // namespace

void WalkContainer(orlMediaContainer& container, WalkTotals* totals) {
  uint32_t strings = container.StringCount();
  for (uint32_t i = 0; i < strings; ++i) {
    Touch(container.StringRefAt(i), totals);
    ++totals->strings;
  }

  orlMemReader range = container.Records();
  while (!range.IsEmpty()) {
    orlResourceCursor cursor(&container, range);
    WalkRecord(cursor, 1, totals);
    range.Skip(cursor.TotalSize());
  }

  // Each step below may throw on its own, so a failure in one does not hide
  // the others.
  const uint32_t size = container.Whole().Remaining();
  try {
    WalkTableOfContents(container, totals);
  } catch (const orlException& failure) {
    if (!IsPlaced(failure, size)) ++totals->unplacedRefusals;
  }
  uint32_t lookups = strings < kLookupStringLimit ? strings : kLookupStringLimit;
  for (uint32_t i = 0; i < lookups; ++i) {
    orlString type(container.StringRefAt(i));
    try {
      ParsingVisitor visitor(totals);
      container.ForEachResource(type, orlString(), visitor);
      if (container.FindResource(type, "").IsFound()) ++totals->found;
      if (i + 1 < strings) {
        orlString other(container.StringRefAt(i + 1));
        totals->checksum += container.CountResources(type, other);
        if (container.FindResource(type, other).IsFound()) ++totals->found;
      }
    } catch (const orlException& failure) {
      if (!IsPlaced(failure, size)) ++totals->unplacedRefusals;
    }
  }
}

bool IsPlaced(const orlException& failure, uint32_t size) {
  const om::Where& where = failure.Where();
  return failure.Detail()[0] != '\0' && where.HasOffset() && where.offset <= int64_t{size};
}
