// omdump on a container compiled by the real omedia (an MD5 model with
// compressed normals, high-compressed tangent frames and an animation), in
// text and JSON, and on broken containers. The expected counts and data sizes
// are worked out from the fixture files and the resource layouts.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "files.h"
#include "process.h"

namespace {

// A failed read is recorded as a test failure but still returns an empty string, so the caller
// goes on.
std::string ReadText(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(ReadFileBytes(path, &bytes)) << path;
  return std::string(bytes.begin(), bytes.end());
}

// Compiles tests/data/omdump/hero.oms in dir; the container is dir/hero.omdl.
void CompileHero(const ScratchDir& dir) {
  // OM_TEST_DATA_DIR is supplied at build time. The fixtures are copied so that omedia writes
  // hero.omdl into the scratch directory and not into the source tree.
  const std::string data = std::string(OM_TEST_DATA_DIR) + "/omdump/";
  for (const char* name : {"hero.md5mesh", "hero.md5anim", "hero.oms"})
    ASSERT_TRUE(WriteFileText(dir.File(name), ReadText(data + name)));
  const ProcessResult compile = RunProgram({BuiltProgram("omedia"), "hero.oms"}, dir.path());
  ASSERT_EQ(compile.status, 0) << compile.output;
  // A zero exit status is not enough: any "failed" in the compiler's output also stops the test.
  ASSERT_EQ(compile.output.find("failed"), std::string::npos) << compile.output;
}

// Replaces the digits that follow each occurrence of marker with '#'.
std::string MaskDigitsAfter(const std::string& text, const std::string& marker) {
  // Copies text up to and including each marker. A run of digits right after a marker becomes one
  // '#'. A marker followed by no digit is kept unchanged.
  std::string out;
  size_t from = 0;
  // For example, "x at 12 at y" with marker " at " becomes "x at # at y": the first match masks
  // "12", and the second match finds 'y' and keeps it.
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
    size_t end = at + marker.size();
    out.append(text, from, end - from);
    // The cast to unsigned char keeps std::isdigit defined for bytes above 0x7F.
    if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      out += '#';
    }
    // The search resumes after the masked digits, so a marker cannot match inside text that has
    // already been copied.
    from = end;
  }
  // Appends whatever follows the last marker, or the whole text when the marker never occurs.
  return out + text.substr(from);
}

// File positions and string table figures depend on the order in which the
// plug-ins intern their strings; they are masked so the rest compares whole.
std::string MaskPositions(const std::string& text) {
  // " at " masks every record, table and hint-group position.
  std::string out = MaskDigitsAfter(text, " at ");
  // This masks the string count in "version 1, 25 strings".
  out = MaskDigitsAfter(out, "version 1, ");
  // This masks the character count.
  out = MaskDigitsAfter(out, " strings, ");
  // A quote followed by ", " and digits occurs in the container's first line, where it masks the
  // file size. Lines such as skeleton "hero", frames 3 keep their text, because a letter follows.
  return MaskDigitsAfter(out, "\", ");
}

TEST(OmdumpProcessTest, TextShowsTheCompiledModel) {
  ScratchDir dir;
  CompileHero(dir);
  // The expected dump below assumes the container compiled exactly as in CompileHero.
  const ProcessResult dump = RunProgram({BuiltProgram("omdump"), "hero.omdl"}, dir.path());
  ASSERT_EQ(dump.status, 0) << dump.output;
  // Skeleton: 3 bones of 36 bytes. Deformation: joints 0 and 1 are bound;
  // vertices 0 and 2 share the blend (joint 0, 1.0), vertex 1 has two weights.
  // Animation: masks 1, 40 and 0 give flags 0x7E, 0x57 and 0x7F; frame
  // records of 4, 8 and 0 bytes: 16 + 3 * 36 + 3 * 12 = 160 bytes.
  const std::string expected =
      "Container \"hero.omdl\", # bytes\n"
      "  version 1, # strings, # characters\n"
      "\n"
      "Table of contents: 5 entries\n"
      "  name \"hero\" owner \"hero\" type AX3Skeleton at #\n"
      "  name \"hero\" owner \"hero\" type 3DPoints at #\n"
      "  name - owner \"hero\" type TriangleMesh at #\n"
      "  name \"walk\" owner - type AX3FrameAnimation at #\n"
      "  name \"hero\" owner - type Hints at #\n"
      "\n"
      "Hint groups: 2\n"
      "  key - at #: 2 hints\n"
      "    AX3FrameAnimation / Bone / 3\n"
      "    AX3FrameAnimation / Frame / 3\n"
      "  key \"hero\" at #: 7 hints\n"
      "    TriangleMesh / Triangle / 1\n"
      "    TriangleMesh / Vertex / 3\n"
      "    AX3SkeletalDeform / Weight / 3\n"
      "    AX3SkeletalDeform / WeightBlend / 2\n"
      "    AX3SkeletalDeform / BoneBinding / 2\n"
      "    3DPoints / Point / 3\n"
      "    AX3Skeleton / Bone / 3\n"
      "\n"
      "Records:\n"
      "  TableOfContents at #, data 84 bytes\n"
      "  Hints at #, data 28 bytes\n"
      "  Hints name \"hero\" owner - at #, data 88 bytes\n"
      "  AX3Skeleton name \"hero\" owner \"hero\" at #, data 112 bytes\n"
      "    = bones 3, first bones \"root\" \"arm\" \"tip\"\n"
      "  3DPoints name \"hero\" owner \"hero\" at #, data 40 bytes, 1 child\n"
      "    = points 3\n"
      "    AX3SkeletalDeform at #, data 64 bytes\n"
      "      = skeleton \"hero\", bindings 2, blends 2, weights 3, point blends 3\n"
      "  TriangleMesh name - owner \"hero\" at #, data 36 bytes, 2 children\n"
      "    = points \"hero\", vertices 3, triangles 1\n"
      "    Texture at #, data 4 bytes, 2 children\n"
      "      = texture \"models/hero\"\n"
      "      TextureCoordinates at #, data 24 bytes\n"
      "        = coordinates 3\n"
      "      HighCompressedTangentVectors at #, data 6 bytes\n"
      "        = form \"high-compressed\", tangents 3\n"
      "    CompressedNormals at #, data 12 bytes\n"
      "      = form \"compressed\", normals 3\n"
      "  AX3FrameAnimation name \"walk\" owner - at #, data 160 bytes\n"
      "    = skeleton \"hero\", frames 3, frame rate 24, tracks 3, tracks by flags 0x57 x1, 0x7E x1, 0x7F x1\n";
  // After masking, the whole report is compared at once, so any change in record order, nesting,
  // labels or counts shows up.
  EXPECT_EQ(MaskPositions(dump.output), expected);
}

TEST(OmdumpProcessTest, JsonCarriesTheSameCounts) {
  ScratchDir dir;
  CompileHero(dir);
  const ProcessResult dump = RunProgram({BuiltProgram("omdump"), "--json", "hero.omdl"}, dir.path());
  ASSERT_EQ(dump.status, 0) << dump.output;
  // The flag values 87, 126 and 127 are the decimal forms of 0x57, 0x7E and 0x7F from the text
  // report. dataSize 160 is the animation size worked out in the test above.
  const char* fragments[] = {
      "\"version\": 1,\n",
      "{\"name\": \"walk\", \"owner\": null, \"type\": \"AX3FrameAnimation\", \"position\": ",
      "{\"key\": null, ",
      "\"hints\": [{\"type\": \"AX3FrameAnimation\", \"element\": \"Bone\", \"count\": 3}, "
      "{\"type\": \"AX3FrameAnimation\", \"element\": \"Frame\", \"count\": 3}]}",
      "\"summary\": {\"bones\": 3, \"firstBones\": [\"root\", \"arm\", \"tip\"]}",
      "\"summary\": {\"points\": 3}",
      "\"summary\": {\"skeleton\": \"hero\", \"bindings\": 2, \"blends\": 2, \"weights\": 3, \"pointBlends\": 3}",
      "\"summary\": {\"points\": \"hero\", \"vertices\": 3, \"triangles\": 1}",
      "\"summary\": {\"texture\": \"models/hero\"}",
      "\"summary\": {\"coordinates\": 3}",
      "\"summary\": {\"form\": \"high-compressed\", \"tangents\": 3}",
      "\"summary\": {\"form\": \"compressed\", \"normals\": 3}",
      "\"summary\": {\"skeleton\": \"hero\", \"frames\": 3, \"frameRate\": 24, \"tracks\": 3, \"tracksByFlags\": "
      "[{\"flags\": 87, \"tracks\": 1}, {\"flags\": 126, \"tracks\": 1}, {\"flags\": 127, \"tracks\": 1}]}",
      "\"dataSize\": 160,\n",
      "\"malformedRecords\": 0\n}\n",
  };
  // Each fragment is looked for anywhere in the output. Their order and the lines around them are
  // not checked.
  for (const char* fragment : fragments) EXPECT_NE(dump.output.find(fragment), std::string::npos) << fragment;
  // No table of contents entry may be reported without its record in an intact container.
  EXPECT_EQ(dump.output.find("\"recordFound\": false"), std::string::npos);
}

// A container broken in its head shows what could be read (the kind of file,
// its size and the head's figures before the fault) and where reading
// stopped, then the reader's message and, on the detail line, the byte and
// the reason. JSON leaves the figures not read null. The hero container has
// 25 strings of 240 characters.
TEST(OmdumpProcessTest, BrokenContainersPrintTheReadersMessageAndWhereAndWhy) {
  ScratchDir dir;
  CompileHero(dir);
  Bytes whole;
  // Every broken variant starts from the freshly compiled container, so the size shown for the
  // in-place changes is the original size.
  ASSERT_TRUE(ReadFileBytes(dir.File("hero.omdl"), &whole));
  Bytes badMagic = whole;
  // Changing the first byte breaks the "OXPMedia" id, which the reader checks at byte 0.
  badMagic[0] = 'X';
  Bytes badVersion = whole;
  // Byte 11 lies in the version field that the reader reports at byte 8, so the version reads as
  // 2.
  badVersion[11] = 2;
  Bytes badString = whole;  // string 0's length, after the 20 header bytes and the 240 characters
  // The reader reports this fault at byte 260, with string 0's length running past the
  // 240-character pool.
  badString[262] = 0xFF;
  const std::string size = std::to_string(whole.size());
  // The cases follow the order of the head. Each cut exposes one more figure: nothing at 0 bytes,
  // the version at 30 bytes, the character count at 270 bytes (20 + 240 fit but not 25 × 8 table
  // bytes), and the string count once the whole table is there.
  struct Case {
    const char* name;
    Bytes bytes;
    std::string shown;        // the text dump up to "Reading stopped"
    std::string jsonFigures;  // version, stringCount and characterCount in JSON
    std::string what;
    std::string where;
  } cases[] = {
      {"empty.omdl", Bytes(), "Container \"empty.omdl\", 0 bytes\n",
       "\"version\": null,\n  \"stringCount\": null,\n  \"characterCount\": null,", "Read overflowed past end of file",
       "byte 0: reading 8 bytes runs past the end of the file (0 bytes), 0 remain"},
      // 20 header bytes, then the character block is cut short; then the string table.
      {"in_strings.omdl", Bytes(whole.begin(), whole.begin() + 30),
       "Container \"in_strings.omdl\", 30 bytes\n  version 1\n",
       "\"version\": 1,\n  \"stringCount\": null,\n  \"characterCount\": null,", "Read overflowed past end of file",
       "byte 12: 240 characters run past the end of the file (30 bytes)"},
      {"in_table.omdl", Bytes(whole.begin(), whole.begin() + 270),
       "Container \"in_table.omdl\", 270 bytes\n  version 1, 240 characters\n",
       "\"version\": 1,\n  \"stringCount\": null,\n  \"characterCount\": 240,", "Read overflowed past end of file",
       "byte 16: 25 string table entries of 8 bytes run past the end of the file (270 bytes)"},
      {"string.omdl", badString,
       "Container \"string.omdl\", " + size + " bytes\n  version 1, 25 strings, 240 characters\n",
       "\"version\": 1,\n  \"stringCount\": 25,\n  \"characterCount\": 240,", "Asset data was malformed",
       "byte 260: string table: string 0: length 65295 at offset 0 runs past the 240 characters of the pool"},
      {"magic.omdl", badMagic, "Container \"magic.omdl\", " + size + " bytes\n",
       "\"version\": null,\n  \"stringCount\": null,\n  \"characterCount\": null,", "Asset data was malformed",
       "byte 0: the file does not start with the container id OXPMedia"},
      {"version.omdl", badVersion, "Container \"version.omdl\", " + size + " bytes\n",
       "\"version\": null,\n  \"stringCount\": null,\n  \"characterCount\": null,", "Asset data was malformed",
       "byte 8: version 2, expected 1"},
  };
  // Every case is expected to exit with 1.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir.File(c.name), c.bytes));
    // The message names the file with the reader's text, then repeats the file on a detail line
    // with the byte and the reason.
    const std::string message =
        "omdump: " + std::string(c.name) + ": " + c.what + "\n       " + c.name + ": " + c.where + "\n";
    const ProcessResult text = RunProgram({BuiltProgram("omdump"), c.name}, dir.path());
    EXPECT_EQ(text.status, 1) << c.name;
    // The text shows only the head figures read, then a blank line, the "Reading stopped" line and
    // the message. For in_table, that is "version 1, 240 characters" with no string count.
    EXPECT_EQ(text.output, c.shown + "\nReading stopped: " + c.what + ": " + c.where + "\n" + message) << c.name;
    const ProcessResult json = RunProgram({BuiltProgram("omdump"), "--json", c.name}, dir.path());
    EXPECT_EQ(json.status, 1) << c.name;
    // Figures the reader never reached are null in JSON, not 0.
    EXPECT_NE(json.output.find(c.jsonFigures), std::string::npos) << json.output;
    // A broken head leaves no records at all, yet the JSON still lists an empty records array and
    // a zero malformed count before "stopped".
    EXPECT_NE(json.output.find("  \"records\": [],\n  \"malformedRecords\": 0,\n  \"stopped\": {\"message\": \"" +
                               c.what + "\", \"offset\": "),
              std::string::npos)
        << json.output;
    // std::min keeps substr in range if the output is shorter than expected. The JSON must end by
    // closing "stopped" and the root, followed by the message.
    EXPECT_EQ(json.output.substr(json.output.size() - std::min(json.output.size(), message.size() + 4)),
              "}\n}\n" + message)
        << json.output;
  }
}

// A container whose last record claims one byte more than remains: every
// record before it is shown, then where reading stopped; JSON says it in
// "stopped".
TEST(OmdumpProcessTest, ACutContainerIsShownUpToTheBreak) {
  ScratchDir dir;
  CompileHero(dir);
  Bytes whole;
  ASSERT_TRUE(ReadFileBytes(dir.File("hero.omdl"), &whole));
  // The full dump is used only to learn where the walk record starts. std::stoul reads the digits
  // and stops at the following comma.
  const ProcessResult full = RunProgram({BuiltProgram("omdump"), "hero.omdl"}, dir.path());
  const std::string marker = "  AX3FrameAnimation name \"walk\" owner - at ";
  const size_t at = full.output.find(marker);
  ASSERT_NE(at, std::string::npos) << full.output;
  const uint32_t walk = std::stoul(full.output.substr(at + marker.size()));
  // Dropping the last byte leaves the walk, the final record, one byte short of its stated data
  // length.
  ASSERT_TRUE(WriteFileBytes(dir.File("cut.omdl"), Bytes(whole.begin(), whole.end() - 1)));
  // The walk's data length is at walk + 4; one byte short of it follows the header.
  const uint32_t dataLength = static_cast<uint32_t>(whole.size()) - walk - 12;
  // The walk's data runs to the end of the file after its 12-byte header, which is why dataLength
  // is the file size minus walk minus 12. If, for example, 172 bytes follow walk, the length is
  // 160 and the cut file leaves 159.
  const std::string where = "byte " + std::to_string(walk + 4) + ": AX3FrameAnimation walk: data length " +
                            std::to_string(dataLength) + " runs past the " + std::to_string(dataLength - 1) +
                            " bytes that follow the header";
  // The failing record's type and name appear in the detail line as "AX3FrameAnimation walk".
  const std::string message = "omdump: cut.omdl: Asset data was malformed\n       cut.omdl: " + where + "\n";

  const ProcessResult text = RunProgram({BuiltProgram("omdump"), "cut.omdl"}, dir.path());
  EXPECT_EQ(text.status, 1);
  // CompressedNormals is the last record read before the walk, so its summary line comes directly
  // before the stop line.
  EXPECT_NE(text.output.find("      = form \"compressed\", normals 3\n\nReading stopped: Asset data was malformed: " +
                             where + "\n" + message),
            std::string::npos)
      << text.output;
  // The walk's position lies at or past where reading stopped, so its table entry is marked "(not
  // read)" rather than "no record".
  EXPECT_NE(text.output.find("type AX3FrameAnimation at " + std::to_string(walk) + " (not read)\n"),
            std::string::npos)
      << text.output;

  const ProcessResult json = RunProgram({BuiltProgram("omdump"), "--json", "cut.omdl"}, dir.path());
  EXPECT_EQ(json.status, 1);
  // The JSON "stopped" object carries the offset of the data length field, the record's type and
  // name, and the reason without the byte prefix.
  EXPECT_NE(json.output.find("  \"malformedRecords\": 0,\n  \"stopped\": {\"message\": \"Asset data was malformed\", "
                             "\"offset\": " + std::to_string(walk + 4) +
                             ", \"record\": \"AX3FrameAnimation walk\", \"reason\": \"data length " +
                             std::to_string(dataLength) + " runs past the " + std::to_string(dataLength - 1) +
                             " bytes that follow the header\"}\n}\n" + message),
            std::string::npos)
      << json.output;
}

// A container whose structure is sound but whose 3DPoints claims five points
// and holds one: the dump is shown with the record marked, and fails.
TEST(OmdumpProcessTest, ResourceDataThatBreaksItsLayoutIsMarked) {
  ScratchDir dir;
  // The container is built by hand so that only the 3DPoints data breaks its layout while the
  // structure reads cleanly.
  ByteBuilder file(true);
  // The header holds the id, version 1, 28 characters and 3 strings. The pool "TableOfContents",
  // "Hints", "3DPoints" is 15 + 5 + 8 = 28 characters.
  file.Text("OXPMedia").U32(1).U32(28).U32(3).Text("TableOfContentsHints3DPoints");
  // Three string table entries, each a length then an offset: (15, 0), (5, 15) and (8, 20), 24
  // bytes in all.
  file.U32(15).U32(0).U32(5).U32(15).U32(8).U32(20);
  // At 20 + 28 + 24 = 72: type 2, L = 8, C = 0, count 5, one float.
  file.U32(2).U32(8).U32(0).I32(5).F32(1.0f);
  // There is no TableOfContents record, so the report prints "none" and JSON gives null.
  ASSERT_TRUE(WriteFileBytes(dir.File("short_points.omdl"), file.bytes()));
  const ProcessResult dump = RunProgram({BuiltProgram("omdump"), "short_points.omdl"}, dir.path());
  // The structure reads to the end, yet one malformed record makes the exit status 1.
  EXPECT_EQ(dump.status, 1);
  // The record keeps its header line. The fault is shown beneath it with "!", the detail one level
  // deeper, and a count at the end.
  EXPECT_EQ(dump.output,
            "Container \"short_points.omdl\", 92 bytes\n"
            "  version 1, 3 strings, 28 characters\n"
            "\n"
            "Table of contents: none\n"
            "\n"
            "Hint groups: 0\n"
            "\n"
            "Records:\n"
            "  3DPoints at 72, data 8 bytes\n"
            "    ! data does not fit the layout: Read overflowed past end of file\n"
            "      byte 84: 5 points of 12 bytes run past the end of the record (8 bytes)\n"
            "\n"
            "1 record(s) with data that does not fit their layout\n"
            "omdump: short_points.omdl: 1 record(s) whose data does not fit their layout\n"
            "       short_points.omdl: byte 84: 3DPoints: 5 points of 12 bytes run past the end of the record "
            "(8 bytes)\n");
  const ProcessResult json = RunProgram({BuiltProgram("omdump"), "--json", "short_points.omdl"}, dir.path());
  EXPECT_EQ(json.status, 1);
  // In JSON, the same fault is attached to the record as summaryError and summaryErrorDetail.
  EXPECT_NE(json.output.find("\"summaryError\": \"Read overflowed past end of file\",\n    \"summaryErrorDetail\": "
                             "\"byte 84: 5 points of 12 bytes run past the end of the record (8 bytes)\""),
            std::string::npos)
      << json.output;
  EXPECT_NE(json.output.find("\"tableOfContents\": null,"), std::string::npos) << json.output;
}

// A container cut where the last record starts: the table of contents still
// names the animation there. The dump is shown and the entry is named.
TEST(OmdumpProcessTest, TableOfContentsEntryWithoutItsRecordFails) {
  ScratchDir dir;
  CompileHero(dir);
  const ProcessResult whole = RunProgram({BuiltProgram("omdump"), "hero.omdl"}, dir.path());
  ASSERT_EQ(whole.status, 0) << whole.output;
  const std::string marker = "  AX3FrameAnimation name \"walk\" owner - at ";
  const size_t at = whole.output.find(marker);
  ASSERT_NE(at, std::string::npos) << whole.output;
  // The position is the text between the marker and the next comma.
  const std::string position = whole.output.substr(at + marker.size(), whole.output.find(',', at) - at - marker.size());
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(dir.File("hero.omdl"), &bytes));
  // The file now ends exactly where the walk record would start. Nothing is cut mid-record, so
  // reading ends cleanly.
  bytes.resize(std::stoul(position));
  ASSERT_TRUE(WriteFileBytes(dir.File("cut.omdl"), bytes));
  // Entry 3 is the fourth table entry, the walk, counting from 0.
  const std::string message = "omdump: cut.omdl: table of contents entry 3 (name \"walk\", type \"AX3FrameAnimation\") "
                              "points at " + position + ", where no record starts\n";
  // The same failure message must close both the text and the JSON output.
  for (bool json : {false, true}) {
    std::vector<std::string> argv{BuiltProgram("omdump"), "cut.omdl"};
    if (json) argv.insert(argv.begin() + 1, "--json");
    const ProcessResult cut = RunProgram(argv, dir.path());
    EXPECT_EQ(cut.status, 1);
    ASSERT_GE(cut.output.size(), message.size());
    EXPECT_EQ(cut.output.substr(cut.output.size() - message.size()), message) << cut.output;
    // Reading did not stop early, so the text marks the entry "(no record starts there)" and not
    // "(not read)". JSON marks it with recordFound false.
    EXPECT_NE(cut.output.find(json ? "\"recordFound\": false" : "at " + position + " (no record starts there)\n"),
              std::string::npos)
        << cut.output;
  }
}

TEST(OmdumpProcessTest, CommandLine) {
  ScratchDir dir;
  // Usage errors print this line after their message.
  const std::string usage = "Usage: omdump [--json] [--all] <file.omdl|file.dpm>\n";
  // Exit status 2 means a usage error, 1 means a file that could not be opened or read, and 0
  // means --version.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {{}, 2, "omdump: no file given\n" + usage},
      {{"a.omdl", "b.omdl"}, 2, "omdump: more than one file given: b.omdl\n" + usage},
      {{"--xml", "a.omdl"}, 2, "omdump: unknown option --xml\n" + usage},
      {{"--json", "--json", "a.omdl"}, 2, "omdump: --json given twice\n" + usage},
      {{"missing.omdl"},
       1,
       "omdump: Could not open missing.omdl\n       No such file or directory\n       relative paths are read from " +
           std::filesystem::canonical(dir.path()).string() + "\n"},
      {{"."}, 1, "omdump: Could not read .\n       Is a directory\n"},
      {{"--version"}, 0, "omdump 1.0\n"},
  };
  // Every case runs in the scratch directory. For a missing file, the message shows that
  // directory's canonical path as the base for relative paths.
  for (const Case& c : cases) {
    std::vector<std::string> argv{BuiltProgram("omdump")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = RunProgram(argv, dir.path());
    EXPECT_EQ(result.status, c.status) << c.output;
    EXPECT_EQ(result.output, c.output);
  }
  // Both help spellings exit with 0.
  for (const char* help : {"--help", "-h"}) {
    const ProcessResult result = RunProgram({BuiltProgram("omdump"), help}, dir.path());
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 only matches at the start, so help must begin with the usage line.
    EXPECT_EQ(result.output.rfind(usage, 0), 0u) << result.output;
    // Help also contains a DPM example.
    EXPECT_NE(result.output.find("Example:\n  omdump example.dpm\n"), std::string::npos) << result.output;
  }
}

}  // namespace
