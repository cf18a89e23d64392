// The importbinary command run in-process against the compiler's project model:
// description bytes in, resulting resource tree, data bytes and hints out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_bytes.h"
#include "files.h"
#include "compiler_session.h"
#include "host_services.h"
#include "import_binary_command.h"
#include "om_fatal.h"
#include "project_dump.h"
#include "project_model.h"

namespace {

// What one in-process run gave: whether a fatal exit ended it, that exit's status (left 0 when
// nothing failed), and everything printed to stdout.
struct CommandRun {
  bool failed = false;  // the command ended the process (caught in-process)
  int status = 0;
  std::string output;
};

// SetUp runs after every member is constructed, so the throwing exit handler and the session are
// already in place when StartProject builds the project the command fills.
class ImportBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override { project_ = StartProject(); }

  // Writes the description to a file and runs `importbinary "<file>"` on it.
  CommandRun Import(const Bytes& description) {
    // Every Import writes the same file name, so Banner can state the expected input line without
    // knowing the case.
    std::string path = scratch_.File("input.bin");
    EXPECT_TRUE(WriteFileBytes(path, description));
    // A String token carrying the path, then End; the second field is the line printed in messages
    // as [n]. The String token points into path's buffer, which lives until Run returns.
    Token tokens[2] = {{String, 1, 0, 0, path.data()}, {End, 0, 0, 0, empty_}};
    return Run(tokens);
  }

  // Runs the command on an already built token list, turning a fatal exit into a result instead of
  // ending the test binary.
  CommandRun Run(const Token* tokens) {
    CommandRun run;
    ::testing::internal::CaptureStdout();
    // The handler installed by throwing_ makes a fatal exit throw OmExitRequest, so control lands
    // in the catch and the captured output is still collected below.
    try {
      ImportBinaryCommand(HostServiceTable(), project_, tokens);
    } catch (const OmExitRequest& request) {
      run.failed = true;
      run.status = request.status;
    }
    // Collected after the try, so the output printed before a fatal exit is kept as well.
    run.output = ::testing::internal::GetCapturedStdout();
    return run;
  }

  // The two lines every run with a readable path prints first; failure expectations append the
  // message and detail to it.
  std::string Banner() { return "   --- Import binary resource\n       Input: " + scratch_.File("input.bin") + "\n"; }

  ScratchDir scratch_;
  MediaProject* project_ = nullptr;
  // The text of End tokens, an empty string that lives as long as the fixture.
  char empty_[1] = {'\0'};
  const OmExitHandlerScope throwing_{OmThrowingExitHandler};  // fatal exits unwind
  ScopedSession session_;                                     // the project model the command fills
};

// One replay: the description bytes and the dumps the project must show once they are imported.
struct ReplayCase {
  const char* what;
  Bytes description;
  const char* resources;  // DumpResources of the project afterwards
  const char* hints;      // DumpHints of the project afterwards
};

// Worked index example: in the optional-string case, none gives 0, "T" (already index 2) gives 3,
// and the new "x" gets index 3 and so gives 4. In the hint case key K adds 5 + 2 = 7, while
// 0xFFFFFFFF under no key reads back as -1.
TEST_F(ImportBinaryTest, ReplaysDescriptionsIntoTheProject) {
  // String indices in the data: 0 and 1 are TableOfContents and Hints, so the
  // first type interned by a description is index 2 (optional reference 3).
  const std::vector<ReplayCase> cases = {
      {"empty file", {}, "", ""},
      {"end of data closes the open level", Cat({Obj("T"), Code(0), U32(42)}), "T(-,-) 0000002a", ""},
      {"nested object", Cat({Obj("A"), Obj("B"), Code(6), Code(6)}), "A(-,-) { B(-,-) }", ""},
      {"DataEnd closes a level like LevelEnd", Cat({Obj("A"), Code(7), Obj("B")}), "A(-,-); B(-,-)", ""},
      {"siblings keep creation order", Cat({Obj("A"), Obj("B"), Code(6), Obj("C"), Code(6), Code(6)}),
       "A(-,-) { B(-,-); C(-,-) }", ""},
      {"empty name, no owner", Cat({Obj("T", "", nullptr)}), "T(\"\",-)", ""},
      {"name and owner", Cat({Obj("T", "n", "o")}), "T(\"n\",\"o\")", ""},
      {"top-level end ignores what follows", Cat({Code(6), Code(0xFF), Code(0)}), "", ""},
      {"resource then top-level end", Cat({Obj("T"), Code(6), Code(7), Code(0xFF)}), "T(-,-)", ""},
      {"Int16 value appended unchanged", Cat({Obj("T"), Code(1), U16(0xFFFE)}), "T(-,-) fffe", ""},
      {"Int32 value appended unchanged", Cat({Obj("T"), Code(0), U32(0x80000001)}), "T(-,-) 80000001", ""},
      {"optional string: none, then an interned one",
       Cat({Obj("T"), Code(2), NoStr(), Code(2), Str("T"), Code(2), Str("x")}), "T(-,-) 000000000000000300000004",
       ""},
      {"plain string reference is the index", Cat({Obj("T"), Code(3), Str("T"), Code(3), Str("")}),
       "T(-,-) 0000000200000003", ""},
      {"raw bytes, also an empty block", Cat({Obj("T"), Code(8), U32(3), Bytes{1, 2, 3}, Code(8), U32(0)}),
       "T(-,-) 010203", ""},
      {"hints accumulate per key",
       Cat({Obj("T"), Code(4), Str("R"), Str("E"), Str("K"), U32(5), Code(4), Str("R"), Str("E"), Str("K"), U32(2),
            Code(4), Str("R"), Str("E"), NoStr(), U32(0xFFFFFFFF)}),
       "T(-,-)", "-:R/E=-1; K:R/E=7"},
      // The worked example of the user guide, byte for byte.
      {"the user guide's example",
       Bytes{0x05, 0, 0, 0, 4, 'N', 'o', 't', 'e', 0, 0, 0, 6, 'r', 'e', 'a', 'd', 'm', 'e', 0, 0, 0, 4, 'h', 'e', 'r',
             'o', 0x00, 0, 0, 0, 7, 0x04, 0, 0, 0, 4, 'N', 'o', 't', 'e', 0, 0, 0, 4, 'L', 'i', 'n', 'e', 0, 0, 0, 4,
             'h', 'e', 'r', 'o', 0, 0, 0, 1, 0x06},
       "Note(\"readme\",\"hero\") 00000007", "hero:Note/Line=1"},
      {"values go to the innermost open object",
       Cat({Obj("A"), Code(0), U32(1), Obj("B"), Code(0), U32(2), Code(6), Code(0), U32(3)}),
       "A(-,-) 0000000100000003 { B(-,-) 00000002 }", ""},
  };
  // Each case gets a fresh project, so strings interned by one case do not shift the indices the
  // next case expects, which start at 2.
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseAllProjects();
    project_ = StartProject();
    CommandRun run = Import(c.description);
    // Every replay must finish without a fatal exit and print only the banner.
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.output, Banner());
    EXPECT_EQ(DumpResources(project_), c.resources);
    EXPECT_EQ(DumpHints(project_), c.hints);
  }
}

// One malformed description and the two lines it must print before the run ends with status 1.
struct FailureCase {
  const char* what;
  Bytes description;
  const char* message;
  const char* detail;  // the line after the message, behind the file name
};

// Offsets follow from Obj("T") taking 14 bytes: the next code is at 14 and its payload starts at
// 15. A raw block's length fills 15 to 18, so its data starts at 19. A hint's two strings and
// absent key fill 15 to 28, so its count is at 29.
TEST_F(ImportBinaryTest, RejectsMalformedDescriptions) {
  const char* kFormat = "Binary file formatted incorrectly\n";
  const char* kUnknown = "Unknown binary type code encountered\n";
  // Obj("T") takes 14 bytes: the code, the type (4 + 1) and two absent strings (4 + 4).
  const std::vector<FailureCase> cases = {
      {"value as the first item", Cat({Code(0), U32(42)}), kFormat, ": byte 0: item code 0 outside any object"},
      {"hint at the top level", Cat({Code(4), Str("R"), Str("E"), NoStr(), U32(1)}), kFormat,
       ": byte 0: item code 4 outside any object"},
      {"raw bytes at the top level", Cat({Code(8), U32(0)}), kFormat, ": byte 0: item code 8 outside any object"},
      {"unknown code", Cat({Obj("T"), Code(9)}), kUnknown, ": byte 14: type code 9 is above 8"},
      {"unknown code at the top level", Code(0xFF), kUnknown, ": byte 0: type code 255 is above 8"},
      {"string longer than the rest", Cat({Code(5), U32(5), Bytes{'a', 'b'}}), kFormat,
       ": byte 1: an object's type needs 5 bytes, 2 left"},
      {"string length just below none", Cat({Code(5), U32(0xFFFFFFFE), Bytes{'a'}}), kFormat,
       ": byte 1: an object's type needs 4294967294 bytes, 1 left"},
      {"truncated string length", Cat({Code(5), Bytes{0, 0, 0}}), kFormat,
       ": byte 1: a string length needs 4 bytes, 3 left"},
      {"truncated Int32", Cat({Obj("T"), Code(0), Bytes{0, 0}}), kFormat,
       ": byte 15: an Int32 value needs 4 bytes, 2 left"},
      {"truncated Int16", Cat({Obj("T"), Code(1), Bytes{0}}), kFormat, ": byte 15: an Int16 value needs 2 bytes, 1 left"},
      {"raw block longer than the rest", Cat({Obj("T"), Code(8), U32(16), Bytes{0}}), kFormat,
       ": byte 19: a raw block needs 16 bytes, 1 left"},
      {"raw block of 4 GiB - 1", Cat({Obj("T"), Code(8), U32(0xFFFFFFFF)}), kFormat,
       ": byte 19: a raw block needs 4294967295 bytes, 0 left"},
      {"truncated hint count", Cat({Obj("T"), Code(4), Str("R"), Str("E"), NoStr(), Bytes{0}}), kFormat,
       ": byte 29: a hint count needs 4 bytes, 1 left"},
      {"plain string without a string", Cat({Obj("T"), Code(3), NoStr()}), kFormat,
       ": byte 14: a string value (code 3) without a string"},
      {"hint without a resource type", Cat({Obj("T"), Code(4), NoStr(), Str("E"), NoStr(), U32(1)}), kFormat,
       ": byte 14: a hint (code 4) without a resource type or element"},
      {"hint without an element", Cat({Obj("T"), Code(4), Str("R"), NoStr(), NoStr(), U32(1)}), kFormat,
       ": byte 14: a hint (code 4) without a resource type or element"},
      {"object without a type", Cat({Code(5), NoStr(), NoStr(), NoStr()}), kFormat,
       ": byte 0: an object (code 5) without a type"},
      {"child without a type", Cat({Obj("T"), Code(5), NoStr(), NoStr(), NoStr()}), kFormat,
       ": byte 14: an object (code 5) without a type"},
  };
  // As with the replays, each case starts from a fresh project.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseAllProjects();
    project_ = StartProject();
    CommandRun run = Import(c.description);
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.status, 1);
    // After the message comes one line indented by seven spaces: the input path, then the byte
    // offset and the reason.
    EXPECT_EQ(run.output, Banner() + c.message + "       " + scratch_.File("input.bin") + c.detail + "\n");
  }
}

// The second Code(0) at byte 19 has one byte left and fails, yet the first object and its value
// stay in the project: nothing is rolled back.
TEST_F(ImportBinaryTest, ItemsBeforeAFaultStayInTheProject) {
  CommandRun run = Import(Cat({Obj("T"), Code(0), U32(7), Code(0), Bytes{1}}));
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(DumpResources(project_), "T(-,-) 00000007");
}

// 1024 nested objects are still accepted, and the trailing Int32 value lands in the innermost one.
TEST_F(ImportBinaryTest, NestingIsBoundedAt1024Levels) {
  Bytes deepest;
  for (int i = 0; i < 1024; ++i) deepest = Cat({deepest, Obj("N")});
  CommandRun run = Import(Cat({deepest, Code(0), U32(1)}));
  ASSERT_FALSE(run.failed) << run.output;
  int levels = 0;
  const MediaObject* object = project_->resources;
  // Follows only the first child at each level; levels counts the steps down, so one more gives
  // the number of objects.
  for (; object->children; object = object->children) ++levels;
  EXPECT_EQ(levels + 1, 1024);
  EXPECT_EQ(object->data.size, 4u);

  ReleaseAllProjects();
  project_ = StartProject();
  run = Import(Cat({deepest, Obj("N")}));
  EXPECT_TRUE(run.failed);
  // Each Obj("N") takes 14 bytes, so the 1025th starts at byte 1024 * 14.
  EXPECT_EQ(run.output, Banner() + "Binary file formatted incorrectly\n       " + scratch_.File("input.bin") +
                            ": byte 14336: objects nested deeper than 1024 levels\n");
}

TEST_F(ImportBinaryTest, FirstArgumentMustBeAString) {
  char word[] = "input.bin";
  Token tokens[2] = {{Word, 3, 0, 0, word}, {End, 0, 0, 0, empty_}};
  CommandRun run = Run(tokens);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "   --- Import binary resource\n[3] Unexpected token type\n"
                        "       expected the input file's name in double quotes\n");

  // No argument: the End token stands for the line of the command word before it.
  char command[] = "importbinary";
  Token none[2] = {{Word, 4, 0, 0, command}, {End, 0, 0, 0, empty_}};
  // The End token's own line is 0, yet [4] is printed: the line comes from the Word token stored
  // just before the pointer passed.
  run = Run(none + 1);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.output, "   --- Import binary resource\n[4] Unexpected token type\n"
                        "       expected the input file's name in double quotes\n");
}

// Tokens after the path give one warning naming the word, with its line; the punctuation adds
// nothing more, and the import still runs.
TEST_F(ImportBinaryTest, WordsAfterThePathAreWarnedAbout) {
  std::string path = scratch_.File("input.bin");
  ASSERT_TRUE(WriteFileBytes(path, Cat({Obj("T")})));
  char name[] = "name";
  char colon[] = ":";
  Token tokens[4] = {{String, 2, 0, 0, path.data()}, {Word, 2, 0, 0, name}, {Punctuation, 2, 0, 0, colon},
                     {End, 0, 0, 0, empty_}};
  CommandRun run = Run(tokens);
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(run.output, Banner() + "[2] Warning: unknown option name ignored\n");
  EXPECT_EQ(DumpResources(project_), "T(-,-)");
}

}  // namespace
