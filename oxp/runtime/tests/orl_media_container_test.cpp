// The container reader against hand-made containers: header checks, the
// lookup rules (name against owner, the owner filter, a missing table of
// contents), child records, and broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "container_walker.h"
#include "orl_media_container.h"
#include "test_printers.h"

using namespace OXP;

namespace {

// A container opened over its own exactly sized copy of the bytes, so any
// read outside them is caught by the address sanitizer.
class Opened {
 public:
  explicit Opened(const Bytes& bytes) : size_(static_cast<uint32_t>(bytes.size())), block_(new uint8_t[bytes.size()]) {
    if (!bytes.empty()) std::memcpy(block_.get(), bytes.data(), bytes.size());
  }
  orlMediaContainer& Open() {
    container_.Open(orlMemReader(block_.get(), size_));
    return container_;
  }
  // File position of a cursor's record header.
  uint32_t PositionOf(const orlResourceCursor& cursor) const {
    return static_cast<uint32_t>(cursor.Header().Position() - block_.get());
  }

 private:
  uint32_t size_;
  std::unique_ptr<uint8_t[]> block_;
  orlMediaContainer container_;
};

std::string Text(const orlStringRef& ref) { return ref.pointer ? std::string(ref.pointer, ref.length) : "(absent)"; }

uint32_t FirstWord(orlResourceCursor cursor) { return cursor.ParseHeader().ReadUInt32(); }

// Records each visit: the name it was given and where the record is.
class Recorder : public orlResourceIterator {
 public:
  explicit Recorder(const Opened& opened) : opened_(opened) {}
  void Visit(orlMediaContainer&, orlStringRef name, orlResourceCursor cursor) override {
    visits.push_back(Text(name) + "@" + std::to_string(opened_.PositionOf(cursor)));
  }
  std::vector<std::string> visits;

 private:
  const Opened& opened_;
};

// Strings: 0 TableOfContents, 1 Hints, 2 Mesh, 3 Texture, 4 hero, 5 villain,
// 6 Bone; S = 46, N = 7, so the records start at 20 + 46 + 56 = 122.
// Records: table of contents (5 entries, 96 bytes) at 122, the hint record of
// key "hero" at 218, a hint record without key at 246, then
//   274 Mesh "hero" owned by "villain", data 0x11111111, children Texture
//       0xAAAA0001 (290), Texture 0xAAAA0002 (306), Bone without data (322)
//   334 Mesh "villain" owned by "hero", data 0x33333333
//   350 Mesh without name or owner, data 0x44444444
//   366 Texture owned by "hero" without data of its own but with a Bone child
// and the file ends at 390.
const std::vector<std::string> kStrings = {"TableOfContents", "Hints", "Mesh", "Texture", "hero", "villain", "Bone"};
enum : uint32_t { kToc, kHints, kMesh, kTexture, kHero, kVillain, kBone };
uint32_t Opt(uint32_t index) { return index + 1; }

Bytes LookupContainer() {
  Bytes hintData = Words({1, kMesh, kBone, 3});
  return Concat({
      ContainerHead(kStrings),
      TableOfContents({{Opt(kHero), Opt(kVillain), kMesh, 274},
                       {Opt(kVillain), Opt(kHero), kMesh, 334},
                       {0, 0, kMesh, 350},
                       {0, Opt(kHero), kTexture, 366},
                       {Opt(kHero), 0, kHints, 218}}),
      Record(kHints, hintData),
      Record(kHints, hintData),
      Record(kMesh, Words({0x11111111}),
             {Record(kTexture, Words({0xAAAA0001})), Record(kTexture, Words({0xAAAA0002})), Record(kBone, {})}),
      Record(kMesh, Words({0x33333333})),
      Record(kMesh, Words({0x44444444})),
      Record(kTexture, {}, {Record(kBone, {})}),
  });
}

TEST(OrlMediaContainer, OpensTheSmallestContainers) {
  // A project without resources or hints: 56 bytes, no table of contents.
  Bytes empty = ContainerHead({"TableOfContents", "Hints"});
  ASSERT_EQ(empty.size(), 56u);
  Opened e(empty);
  orlMediaContainer& c = e.Open();
  EXPECT_EQ(c.StringCount(), 2u);
  EXPECT_EQ(Text(c.StringRefAt(1)), "Hints");
  EXPECT_TRUE(c.Records().IsEmpty());
  EXPECT_FALSE(c.FindFirstRecord("TableOfContents").IsFound());
  EXPECT_EQ(c.CountResources("Mesh"), 0u);

  // One resource of a 3-character type with 4 data bytes: 115 bytes, the
  // table of contents at 67 (32 bytes), the resource at 99.
  Bytes one = Concat({ContainerHead({"TableOfContents", "Hints", "Abc"}), TableOfContents({{0, 0, 2, 99}}),
                      Record(2, Words({0xDEADBEEF}))});
  ASSERT_EQ(one.size(), 115u);
  Opened o(one);
  orlMediaContainer& c1 = o.Open();
  orlResourceCursor toc = c1.FindFirstRecord("TableOfContents");
  ASSERT_TRUE(toc.IsFound());
  EXPECT_EQ(o.PositionOf(toc), 67u);
  toc.ParseHeader();
  EXPECT_EQ(toc.TotalSize(), 32u);
  orlResourceCursor abc = c1.FindResource("Abc", "");
  ASSERT_TRUE(abc.IsFound());
  EXPECT_EQ(o.PositionOf(abc), 99u);
  orlMemReader data = abc.ParseHeader();
  EXPECT_EQ(Text(abc.TypeName()), "Abc");
  EXPECT_EQ(abc.TotalSize(), 16u);
  EXPECT_EQ(data.Remaining(), 4u);
  EXPECT_EQ(data.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_TRUE(abc.Children().IsEmpty());
  EXPECT_EQ(c1.CountResources("Abc"), 1u);
  EXPECT_EQ(c1.CountResources("abc"), 0u);  // case-sensitive
}

TEST(OrlMediaContainer, CountsAndVisitsThroughTheTableOfContents) {
  Bytes bytes = LookupContainer();
  ASSERT_EQ(bytes.size(), 390u);
  Opened o(bytes);
  orlMediaContainer& c = o.Open();

  Recorder all(o);
  c.ForEachResource("Mesh", "", all);
  EXPECT_EQ(all.visits, (std::vector<std::string>{"hero@274", "villain@334", "(absent)@350"}));
  Recorder owned(o);
  c.ForEachResource("Mesh", "hero", owned);
  EXPECT_EQ(owned.visits, (std::vector<std::string>{"villain@334"}));

  struct Count {
    const char* type;
    const char* owner;
    uint32_t expected;
  };
  const Count counts[] = {
      {"Mesh", "", 3},       {"Mesh", "villain", 1}, {"Mesh", "hero", 1},  // owner absent: skipped
      {"Mesh", "nobody", 0}, {"Texture", "", 1},     {"Texture", "hero", 1},
      {"Bone", "", 0},       {"Hints", "", 1},       {"mesh", "", 0},
  };
  for (const Count& n : counts) {
    SCOPED_TRACE(std::string(n.type) + "/" + n.owner);
    EXPECT_EQ(c.CountResources(n.type, n.owner), n.expected);
  }
  EXPECT_EQ(c.CountResources("Mesh"), 3u);
}

// Every entry in order with its name, owner and type as stored: an absent
// owner stays absent, so a caller can tell it from any name.
TEST(OrlMediaContainer, ForEachEntryGivesNameOwnerAndType) {
  class EntryRecorder : public orlEntryIterator {
   public:
    explicit EntryRecorder(const Opened& opened) : opened_(opened) {}
    void Visit(orlMediaContainer&, orlStringRef name, orlStringRef owner, orlStringRef type,
               orlResourceCursor cursor) override {
      visits.push_back(Text(type) + " " + Text(name) + "/" + Text(owner) + "@" +
                       std::to_string(opened_.PositionOf(cursor)));
    }
    std::vector<std::string> visits;

   private:
    const Opened& opened_;
  };
  Opened o(LookupContainer());
  EntryRecorder entries(o);
  o.Open().ForEachEntry(entries);
  EXPECT_EQ(entries.visits, (std::vector<std::string>{"Mesh hero/villain@274", "Mesh villain/hero@334",
                                                      "Mesh (absent)/(absent)@350", "Texture (absent)/hero@366",
                                                      "Hints hero/(absent)@218"}));
  // Without a table of contents there is nothing to visit.
  Opened none(ContainerHead({"TableOfContents", "Hints"}));
  EntryRecorder nothing(none);
  none.Open().ForEachEntry(nothing);
  EXPECT_TRUE(nothing.visits.empty());
}

TEST(OrlMediaContainer, FindResourceMatchesTheNameNotTheOwner) {
  Opened o(LookupContainer());
  orlMediaContainer& c = o.Open();
  struct Find {
    const char* type;
    const char* name;
    uint32_t position;  // 0: not found
  };
  const Find finds[] = {
      {"Mesh", "hero", 274},   {"Mesh", "villain", 334}, {"Mesh", "", 274},  // first Mesh in file order
      {"Texture", "hero", 0},  {"Texture", "", 366},  // children are not top-level records
      {"Mesh", "nobody", 0},   {"Hints", "hero", 218},   {"Hints", "", 218},
      {"Bone", "", 0},         {"Mesh", "her", 0},
  };
  for (const Find& f : finds) {
    SCOPED_TRACE(std::string(f.type) + "/" + f.name);
    orlResourceCursor cursor = c.FindResource(f.type, f.name);
    EXPECT_EQ(cursor.IsFound(), f.position != 0);
    if (cursor.IsFound()) {
      EXPECT_EQ(o.PositionOf(cursor), f.position);
    }
  }
  EXPECT_EQ(FirstWord(c.FindResource("Mesh", "villain")), 0x33333333u);
}

TEST(OrlMediaContainer, ChildRecordsAndAKeylessHintRecord) {
  Opened o(LookupContainer());
  orlMediaContainer& c = o.Open();
  orlResourceCursor mesh = c.FindResource("Mesh", "hero");
  orlMemReader data = mesh.ParseHeader();
  EXPECT_EQ(mesh.TotalSize(), 60u);
  EXPECT_EQ(data.Remaining(), 4u);
  EXPECT_EQ(mesh.Children().Remaining(), 44u);
  EXPECT_EQ(mesh.CountChildren("Texture"), 2u);
  EXPECT_EQ(mesh.CountChildren("Mesh"), 0u);
  Recorder textures(o);
  EXPECT_TRUE(mesh.ForEachChild("Texture", textures));
  EXPECT_EQ(textures.visits, (std::vector<std::string>{"(absent)@290", "(absent)@306"}));
  orlResourceCursor texture = mesh.FindChild("Texture");
  EXPECT_EQ(FirstWord(texture), 0xAAAA0001u);
  orlResourceCursor bone = mesh.FindChild("Bone");
  ASSERT_TRUE(bone.IsFound());
  EXPECT_EQ(o.PositionOf(bone), 322u);
  EXPECT_TRUE(bone.ParseHeader().IsEmpty());
  EXPECT_FALSE(mesh.FindChild("Normals").IsFound());

  // A record with children but no data of its own has C = 0: its child's
  // bytes are its data and it has no children.
  orlResourceCursor bare = c.FindResource("Texture", "");
  EXPECT_EQ(bare.ParseHeader().Remaining(), 12u);
  EXPECT_EQ(bare.CountChildren("Bone"), 0u);

  // The hint record without key is reachable only by walking the records.
  uint32_t hintRecords = 0;
  orlMemReader range = c.Records();
  while (!range.IsEmpty()) {
    orlResourceCursor cursor(&c, range);
    cursor.ParseHeader();
    if (Text(cursor.TypeName()) == "Hints") ++hintRecords;
    range.Skip(cursor.TotalSize());
  }
  EXPECT_EQ(hintRecords, 2u);
  EXPECT_EQ(c.CountResources("Hints"), 1u);

  // String references read from the data of the table of contents.
  orlMemReader entries = c.FindFirstRecord("TableOfContents").ParseHeader();
  EXPECT_EQ(entries.ReadUInt32(), 5u);
  EXPECT_EQ(entries.ReadOptionalString(), "hero");
  EXPECT_EQ(Text(entries.ReadOptionalStringRef()), "villain");
  EXPECT_EQ(Text(entries.ReadStringRef()), "Mesh");
}

TEST(OrlMediaContainer, MissingTableOfContentsFindsOnlyByFileOrder) {
  Bytes bytes = Concat({ContainerHead({"TableOfContents", "Hints", "Mesh"}), Record(2, Words({7}))});
  Opened o(bytes);
  orlMediaContainer& c = o.Open();
  EXPECT_TRUE(c.FindResource("Mesh", "").IsFound());
  EXPECT_FALSE(c.FindResource("Mesh", "x").IsFound());
  EXPECT_EQ(c.CountResources("Mesh"), 0u);
  Recorder none(o);
  c.ForEachResource("Mesh", "", none);
  EXPECT_TRUE(none.visits.empty());
}

// ---- broken containers ----

Bytes WithWord(Bytes bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  return bytes;
}

enum class Failure { kNone, kMalformed, kOutOfBounds };

// How an operation failed: the exception's class and its detail (position,
// record and reason; the file name is the program's to add).
struct Outcome {
  Failure failure = Failure::kNone;
  std::string detail;
  bool operator==(const Outcome& other) const { return failure == other.failure && detail == other.detail; }
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << static_cast<int>(outcome.failure) << " \"" << outcome.detail << "\"";
}

// Runs an operation on the container opened over bytes and reports how it failed.
template <typename Operation>
Outcome RunFailure(const Bytes& bytes, Operation operation) {
  try {
    Opened o(bytes);
    operation(o.Open());
    return Outcome();
  } catch (const orlMalformedDataException& e) {
    return Outcome{Failure::kMalformed, e.ToError().Detail()};
  } catch (const orlMemReaderOutOfBoundsException& e) {
    return Outcome{Failure::kOutOfBounds, e.ToError().Detail()};
  }
}

Outcome OpenFailure(const Bytes& bytes) {
  return RunFailure(bytes, [](orlMediaContainer&) {});
}

Outcome Malformed(std::string detail) { return Outcome{Failure::kMalformed, std::move(detail)}; }
Outcome OutOfBounds(std::string detail) { return Outcome{Failure::kOutOfBounds, std::move(detail)}; }

TEST(OrlMediaContainerBroken, FileHeadChecks) {
  // Strings "TableOfContents", "Hints", "Abc": S = 23 at 12, N = 3 at 16, the
  // table at 43: (15, 0) (5, 15) (3, 20); the third entry is at 59; 67 bytes.
  const Bytes good = ContainerHead({"TableOfContents", "Hints", "Abc"});
  Bytes badMagic = good;
  badMagic[7] = 'b';
  Bytes shortMagic(good.begin(), good.begin() + 7);
  const std::string pool = " runs past the 23 characters of the pool";
  struct Case {
    const char* what;
    Bytes bytes;
    Outcome expected;
  };
  const Case cases[] = {
      {"valid", good, Outcome()},
      {"bad magic", badMagic, Malformed("byte 0: the file does not start with the container id OXPMedia")},
      {"version 0", WithWord(good, 8, 0), Malformed("byte 8: version 0, expected 1")},
      {"version 2", WithWord(good, 8, 2), Malformed("byte 8: version 2, expected 1")},
      {"offset S, length 0", WithWord(WithWord(good, 59, 0), 63, 23), Outcome()},
      {"offset S, length 1", WithWord(WithWord(good, 59, 1), 63, 23),
       Malformed("byte 59: string table: string 2: length 1 at offset 23" + pool)},
      {"offset past S", WithWord(WithWord(good, 59, 0), 63, 24),
       Malformed("byte 59: string table: string 2: length 0 at offset 24" + pool)},
      {"length past S", WithWord(good, 59, 4), Malformed("byte 59: string table: string 2: length 4 at offset 20" + pool)},
      {"length that wraps with its offset", WithWord(WithWord(good, 59, 0xFFFFFFFF), 63, 1),
       Malformed("byte 59: string table: string 2: length 4294967295 at offset 1" + pool)},
      {"S past the end", WithWord(good, 12, 1000),
       OutOfBounds("byte 12: 1000 characters run past the end of the file (67 bytes)")},
      {"N past the end", WithWord(good, 16, 4),
       OutOfBounds("byte 16: 4 string table entries of 8 bytes run past the end of the file (67 bytes)")},
      {"8N wraps 32 bits", WithWord(good, 16, 0x20000000),
       OutOfBounds("byte 16: 536870912 string table entries of 8 bytes run past the end of the file (67 bytes)")},
      {"largest N", WithWord(good, 16, 0xFFFFFFFF),
       OutOfBounds("byte 16: 4294967295 string table entries of 8 bytes run past the end of the file (67 bytes)")},
      {"cut inside the magic", shortMagic,
       OutOfBounds("byte 0: reading 8 bytes runs past the end of the file (7 bytes), 7 remain")},
      {"cut inside the string table", Bytes(good.begin(), good.end() - 1),
       OutOfBounds("byte 16: 3 string table entries of 8 bytes run past the end of the file (66 bytes)")},
      {"empty file", Bytes(), OutOfBounds("byte 0: reading 8 bytes runs past the end of the file (0 bytes), 0 remain")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenFailure(c.bytes), c.expected);
  }
}

TEST(OrlMediaContainerBroken, RecordAndTableOfContentsChecks) {
  const Bytes head = ContainerHead({"TableOfContents", "Hints", "Abc"});  // 67 bytes
  const Bytes resource = Record(2, Words({1}));                          // 16 bytes
  auto find = [](orlMediaContainer& c) { c.FindFirstRecord("Abc"); };
  auto findMissing = [](orlMediaContainer& c) { c.FindFirstRecord("Missing"); };
  auto count = [](orlMediaContainer& c) { c.CountResources("Abc"); };
  auto parseFound = [](orlMediaContainer& c) { c.FindResource("Abc", "").ParseHeader(); };
  auto parseNamed = [](orlMediaContainer& c) { c.FindResource("Abc", "Abc").ParseHeader(); };
  auto readNamed = [](orlMediaContainer& c) { c.FindResource("Abc", "Abc").ParseHeader().Skip(5); };
  auto children = [](orlMediaContainer& c) {
    orlResourceCursor r = c.FindFirstRecord("Abc");
    r.ParseHeader();
    r.CountChildren("Abc");
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(orlMediaContainer&)> operation;
    Outcome expected;
  };
  // The resource at 67: type, L at 71, C at 75, data at 79.
  const Case cases[] = {
      {"record longer than the file", WithWord(Concat({head, resource}), 71, 5), find,
       Malformed("byte 71: Abc: data length 5 runs past the 4 bytes that follow the header")},
      {"largest record length", WithWord(Concat({head, resource}), 71, 0xFFFFFFFF), find,
       Malformed("byte 71: Abc: data length 4294967295 runs past the 4 bytes that follow the header")},
      {"type index at N", WithWord(Concat({head, resource}), 67, 3), find,
       Malformed("byte 67: string index 3 is not below the 3 strings")},
      {"trailing bytes shorter than a header", Concat({head, resource, Words({2})}), findMissing,
       OutOfBounds("byte 87: reading 4 bytes runs past the end of the file (87 bytes), 0 remain")},
      {"child offset past the record", WithWord(Concat({head, resource}), 75, 5), parseFound,
       OutOfBounds("byte 75: Abc: child offset 5 lies past the data length 4")},
      // The child's header at 83, its length at 87.
      {"child longer than its parent",
       Concat({head, Record(2, Words({1}), {WithWord(Record(2, Words({1, 2})), 4, 9)}), resource}), children,
       Malformed("byte 87: Abc: data length 9 runs past the 8 bytes that follow the header")},
      {"valid child", Concat({head, Record(2, Words({1}), {Record(2, Words({1}))})}), children, Outcome()},
      // Table of contents at 67 (32 bytes: E at 79, the entry's name at 83,
      // type at 91, position at 95), the resource at 99.
      {"position at the end", Concat({head, TableOfContents({{0, 0, 2, 115}}), resource}), count, Outcome()},
      {"position at the end, parsed", Concat({head, TableOfContents({{3, 0, 2, 115}}), resource}), parseNamed,
       OutOfBounds("byte 115: reading 4 bytes runs past the end of the file (115 bytes), 0 remain")},
      {"position past the end", Concat({head, TableOfContents({{0, 0, 2, 116}}), resource}), count,
       OutOfBounds("byte 95: TableOfContents: entry 0: position 116 lies past the end of the file (115 bytes)")},
      {"largest position", Concat({head, TableOfContents({{0, 0, 2, 0xFFFFFFFF}}), resource}), count,
       OutOfBounds("byte 95: TableOfContents: entry 0: position 4294967295 lies past the end of the file (115 bytes)")},
      {"entry type index at N", Concat({head, TableOfContents({{0, 0, 3, 99}}), resource}), count,
       Malformed("byte 91: TableOfContents: string index 3 is not below the 3 strings")},
      {"entry name index at N", Concat({head, TableOfContents({{4, 0, 2, 99}}), resource}), parseNamed,
       Malformed("byte 83: TableOfContents: string reference 4 is above the 3 strings")},
      {"entry name N (index N - 1)", Concat({head, TableOfContents({{3, 0, 2, 99}}), resource}), parseNamed,
       Outcome()},
      // A read inside a named record names the record and its name.
      {"read past a named record's data", Concat({head, TableOfContents({{3, 0, 2, 99}}), resource}), readNamed,
       OutOfBounds("byte 111: Abc Abc: skipping 5 bytes runs past the end of the record (4 bytes), 4 remain")},
      {"entry count past the entries", WithWord(Concat({head, TableOfContents({{0, 0, 2, 99}}), resource}), 79, 2),
       count, OutOfBounds("byte 79: TableOfContents: 2 entries of 16 bytes run past the end of the record (20 bytes)")},
      {"largest entry count", WithWord(Concat({head, TableOfContents({{0, 0, 2, 99}}), resource}), 79, 0xFFFFFFFF),
       count,
       OutOfBounds("byte 79: TableOfContents: 4294967295 entries of 16 bytes run past the end of the record (20 bytes)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunFailure(c.bytes, c.operation), c.expected);
  }
}

TEST(OrlMediaContainerBroken, AShortEntryCountVisitsNothing) {
  // E = 2 with one entry present: the count is refused before any visit.
  Bytes bytes = WithWord(Concat({ContainerHead({"TableOfContents", "Hints", "Abc"}), TableOfContents({{0, 0, 2, 99}}),
                                 Record(2, Words({1}))}),
                         79, 2);
  Opened o(bytes);
  orlMediaContainer& c = o.Open();
  Recorder recorder(o);
  EXPECT_THROW(c.ForEachResource("Abc", "", recorder), orlMemReaderOutOfBoundsException);
  EXPECT_TRUE(recorder.visits.empty());
}

// Every prefix of a valid container, in its own exactly sized block, either
// fails with an orlException that says why and where or, when it ends between
// top-level records, is a shorter valid container whose complete records are
// all walked.
TEST(OrlMediaContainerBroken, EveryTruncatedPrefixFailsCleanly) {
  Bytes full = LookupContainer();
  // Prefix length at each record boundary -> records walked (the Mesh at 274
  // brings 3 children).
  const std::map<size_t, uint32_t> boundaries = {{122, 0}, {218, 1}, {246, 2}, {274, 3},
                                                 {334, 7}, {350, 8}, {366, 9}, {390, 10}};
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    Opened o(Bytes(full.begin(), full.begin() + n));
    auto boundary = boundaries.find(n);
    try {
      WalkTotals totals;
      WalkContainer(o.Open(), &totals);
      ASSERT_NE(boundary, boundaries.end());
      EXPECT_EQ(totals.strings, 7u);
      EXPECT_EQ(totals.records, boundary->second);
      EXPECT_EQ(totals.unplacedRefusals, 0u);
    } catch (const orlException& failure) {
      EXPECT_EQ(boundary, boundaries.end());
      EXPECT_TRUE(IsPlaced(failure, static_cast<uint32_t>(n))) << failure.ToError().Detail();
    }
  }
}

}  // namespace
