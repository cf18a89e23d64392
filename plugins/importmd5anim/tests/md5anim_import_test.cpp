// The importmd5anim command run in-process against the compiler's project
// model: a hand-written animation with mixed masks and no closing brace after
// the last frame, checked byte for byte; each rejection with a minimal file
// and the exact reason line; the argument errors and the unknown-option warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "md5_command_harness.h"
#include "md5anim_command.h"
#include "md5anim_writer.h"
#include "om_schema.h"

namespace {

using Args = std::vector<std::pair<TokenType, std::string>>;

// Each test writes its text to the same scratch file and runs the command in-process through the
// harness; harness_.Reset() comes between runs whose project is inspected.
class Md5AnimImportTest : public testing::Test {
 protected:
  // The arguments are always the file path and the animation name walk, followed by any option
  // tokens given.
  CommandRun Import(const std::string& text, const Args& options = {}) {
    const std::string path = scratch_.File("anim.md5anim");
    EXPECT_TRUE(WriteFileText(path, text));
    Args args = {{String, path}, {String, "walk"}};
    args.insert(args.end(), options.begin(), options.end());
    return harness_.Run(ImportMd5AnimCommand, args);
  }

  ScratchDir scratch_;
  Md5CommandHarness harness_;
};

// One joint with mask 1 (position x) and one frame whose only value is 5; parsing stops after that
// value, so the final } is never read.
const char kMinimalAnim[] =
    "MD5Version 10 commandline \"\"\n"
    "numFrames 1 numJoints 1 frameRate 24 numAnimatedComponents 1\n"
    "hierarchy { \"j\" -1 1 0 }\n"
    "bounds { ( 0 0 0 ) ( 0 0 0 ) }\n"
    "baseframe { ( 0 0 0 ) ( 0 0 0 ) }\n"
    "frame 0 { 5 }\n";

// The EXPECT_NE reports a from that is not in the text, so a mistyped case cannot quietly test the
// unchanged file.
std::string MinimalWith(const std::string& from, const std::string& to) {
  std::string text = kMinimalAnim;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each clear mask bit among the six sets the matching flag bit, and 0x40 is always added. Example:
// mask 1 leaves bits 1 to 5 clear, giving 0x3E, plus 0x40 gives 0x7E.
TEST(Md5AnimFlagsTest, FlagsMarkTheConstantComponents) {
  EXPECT_EQ(TrackFlagsFromMask(63), 0x40);
  EXPECT_EQ(TrackFlagsFromMask(0), 0x7F);
  EXPECT_EQ(TrackFlagsFromMask(1), 0x7E);
  EXPECT_EQ(TrackFlagsFromMask(8 | 32), 0x57);
  EXPECT_EQ(TrackFlagsFromMask(-1), 0x40);  // bits above the six components play no part
}

TEST_F(Md5AnimImportTest, ImportsHandWrittenAnimation) {
  Bytes file;
  ASSERT_TRUE(ReadFileBytes(std::string(OM_TEST_DATA_DIR) + "/md5/hero.md5anim", &file));
  std::string text(file.begin(), file.end());
  // The fixture's frame rate of -24 is refused: the converter plays only rates above 0.
  CommandRun run = Import(text, {{Word, "Name"}, {Punctuation, ":"}, {String, "hero"}});
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("       Import failed\n       " + scratch_.File("anim.md5anim") +
                            ":6: frameRate -24 is not a finite number above 0\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(harness_.project()->resources, nullptr);

  harness_.Reset();
  const size_t rate = text.find("frameRate -24");
  ASSERT_NE(rate, std::string::npos);
  // 13 is the length of "frameRate -24".
  text.replace(rate, 13, "frameRate 24");
  // The option word is written Name here and still matches the name option; hero is expected as
  // the resource's first word.
  run = Import(text, {{Word, "Name"}, {Punctuation, ":"}, {String, "hero"}});
  ASSERT_FALSE(run.exited) << run.output;
  EXPECT_NE(run.output.find("   --- Import MD5 Animation\n       Input: "), std::string::npos);
  EXPECT_NE(run.output.find("\n       Name: walk\n       Using skeleton: hero\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("failed"), std::string::npos);

  const std::vector<MediaObject*> resources = harness_.Resources();
  ASSERT_EQ(resources.size(), 1u);
  EXPECT_EQ(Md5CommandHarness::TypeOf(resources[0]), kTypeFrameAnimation);
  EXPECT_EQ(resources[0]->name, FindString("walk"));
  EXPECT_EQ(resources[0]->owner, nullptr);
  ByteBuilder expected(true);
  // Header: skeleton reference, F = 2, J = 3 and the frame rate.
  expected.U32(Md5CommandHarness::Ref("hero")).I32(2).I32(3).F32(24);
  // root: mask 1 (position x); base rotation (0, 0, 0) stored as (-0, -0, -0, 1).
  expected.U32(Md5CommandHarness::Ref("root")).F32(10).F32(0).F32(0);
  expected.F32(-0.0f).F32(-0.0f).F32(-0.0f).F32(1).I32(0x7E).F32(10.5f).F32(11);
  // arm: mask 40 (rotation x and z), rotations negated, w = sqrt(1 - 0.75).
  expected.U32(Md5CommandHarness::Ref("arm")).F32(1).F32(2).F32(3);
  expected.F32(-0.5f).F32(-0.5f).F32(-0.5f).F32(0.5f).I32(0x57);
  // Two frames times two masked components: frame 0's rotation x and z, then frame 1's, already
  // negated.
  expected.F32(-0.25f).F32(0.125f).F32(0.5f).F32(-0.75f);
  // tip: mask 0, empty frame records; x^2 + y^2 above 1 gives w = 0.
  expected.U32(Md5CommandHarness::Ref("tip")).F32(1).F32(2).F32(5);
  expected.F32(-1).F32(-1).F32(-0.0f).F32(0).I32(0x7F);
  EXPECT_EQ(Md5CommandHarness::Data(resources[0]), expected.bytes());
  // The two hints carry F and J.
  EXPECT_EQ(harness_.Hint(nullptr, kTypeFrameAnimation, kHintFrame), 2);
  EXPECT_EQ(harness_.Hint(nullptr, kTypeFrameAnimation, kHintBone), 3);
}

TEST_F(Md5AnimImportTest, WithoutSkeletonNameTheFieldIsZero) {
  const CommandRun run = Import(kMinimalAnim);
  ASSERT_FALSE(run.exited) << run.output;
  ByteBuilder expected(true);
  // Without a name option skeletonName stays null and is written as a zero reference; the base
  // rotation (0, 0, 0) becomes (-0, -0, -0) with w = 1.
  expected.U32(0).I32(1).I32(1).F32(24);
  expected.U32(Md5CommandHarness::Ref("j")).F32(0).F32(0).F32(0).F32(-0.0f).F32(-0.0f).F32(-0.0f).F32(1);
  expected.I32(0x7E).F32(5);
  ASSERT_EQ(harness_.Resources().size(), 1u);
  EXPECT_EQ(Md5CommandHarness::Data(harness_.Resources()[0]), expected.bytes());
}

// The spaces appended to oversized let it pass ParseHeader's token-count check, which runs first,
// so the vector-limit check is the one reported.
TEST_F(Md5AnimImportTest, RejectsBrokenFiles) {
  // F = J = 1549: F x J = 2399401 frame records, above the vector limit of
  // 2396745, in a text long enough for the entries that the counts announce.
  const std::string oversized = MinimalWith("numFrames 1 numJoints 1", "numFrames 1549 numJoints 1549") +
                                std::string(50000, ' ');
  // Two frames need four bound triples, two per frame; this head serves the frame-order cases and,
  // at the end, a sound file.
  const std::string twoFrameHead =
      "MD5Version 10 commandline x numFrames 2 numJoints 1 frameRate 24 numAnimatedComponents 1\n"
      "hierarchy { j -1 1 0 } bounds { ( 0 0 0 ) ( 0 0 0 ) ( 0 0 0 ) ( 0 0 0 ) }\n"
      "baseframe { ( 0 0 0 ) ( 0 0 0 ) }\n";
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // the line after "Import failed", behind the file name
  };
  // Examples: numFrames 100000 with numJoints 1 needs 1300014 tokens and fails the size check; 1
  // followed by 60 zeros rounds to an infinite float and fails the rate check, with the token
  // shortened in the message.
  const std::vector<Case> cases = {
      {"empty file", "", ":1: expected MD5Version, found end of file"},
      {"version 11", MinimalWith("MD5Version 10", "MD5Version 11"), ":1: expected 10, found 11"},
      {"keyword in another case", MinimalWith("hierarchy", "Hierarchy"), ":3: expected hierarchy, found Hierarchy"},
      {"zero frames", MinimalWith("numFrames 1", "numFrames 0"), ":2: numFrames 0 is not above 0"},
      {"negative frames", MinimalWith("numFrames 1", "numFrames -1"), ":2: numFrames -1 is not above 0"},
      {"zero joints", MinimalWith("numJoints 1", "numJoints 0"), ":2: numJoints 0 is not above 0"},
      {"negative joints", MinimalWith("numJoints 1", "numJoints -3"), ":2: numJoints -3 is not above 0"},
      {"zero frame rate", MinimalWith("frameRate 24", "frameRate 0.0"),
       ":2: frameRate 0.0 is not a finite number above 0"},
      {"negative frame rate", MinimalWith("frameRate 24", "frameRate -24"),
       ":2: frameRate -24 is not a finite number above 0"},
      {"frame rate beyond float range", MinimalWith("frameRate 24", "frameRate 1" + std::string(60, '0')),
       ":2: frameRate 1000000000000000000000000000000000000000... is not a finite number above 0"},
      {"malformed frame rate reads as 0", MinimalWith("frameRate 24", "frameRate 2e1"),
       ":2: frameRate 2e1 is not a finite number above 0"},
      {"frame numbered wrongly", MinimalWith("frame 0", "frame 1"), ":6: expected frame number 0, found 1"},
      {"bounds entry without brackets", MinimalWith("( 0 0 0 ) ( 0 0 0 ) }\nbase", "0 0 0 0 0 0 0 0 0 0 }\nbase"),
       ":4: expected (, found 0"},
      {"frame value missing", MinimalWith("frame 0 { 5 }\n", "frame 0 {"),
       ":6: expected a frame value, found end of file"},
      {"missing brace between frames", twoFrameHead + "frame 0 { 5 frame 1 { 6 }", ":4: expected }, found frame"},
      {"second frame numbered wrongly", twoFrameHead + "frame 0 { 5 } frame 0 { 6 }",
       ":4: expected frame number 1, found 0"},
      {"unterminated quoted name", MinimalWith("\"j\" -1 1 0 }", "\"j -1 1 0 }"),
       ":3: expected a joint name, found a quoted token without its closing quote"},
      {"more frames than the text holds", MinimalWith("numFrames 1", "numFrames 100000"),
       ":2: numFrames 100000 and numJoints 1 are more than the rest of the file can hold"},
      {"frame table above the vector limit", oversized, ":2: numFrames 1549 times numJoints 1549 is above 2396745"},
      {"overlong joint name", MinimalWith("\"j\"", std::string(100001, 'n')),
       ":3: a joint name of 100001 bytes is longer than 100000"},
  };
  // Only the tail of the output is compared, since the lines before it echo the arguments; every
  // case must exit with status 1 and leave no resource or hint group.
  for (const Case& c : cases) {
    harness_.Reset();
    const CommandRun run = Import(c.text);
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    const std::string tail = "       Import failed\n       " + scratch_.File("anim.md5anim") + c.reason + "\n";
    ASSERT_GE(run.output.size(), tail.size()) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail) << c.name;
    EXPECT_EQ(harness_.project()->resources, nullptr) << c.name;
    EXPECT_EQ(harness_.project()->hintGroups, nullptr) << c.name;
    // Only the animation name was interned, with the arguments.
    EXPECT_EQ(harness_.project()->stringCount, 3u) << c.name;
  }
  // The two-frame text itself is sound.
  harness_.Reset();
  // Accepted without the brace after frame 1, since the last frame's } is never read.
  EXPECT_EQ(Import(twoFrameHead + "frame 0 { 5 } frame 1 { 6").output.find("Import failed"), std::string::npos);
  EXPECT_EQ(harness_.Resources().size(), 1u);
}

// With mask 0 every frame is just frame n { }, yet each announced frame must still appear with its
// number.
TEST_F(Md5AnimImportTest, MasksOfZeroStillNeedNumberedFrames) {
  const std::string head =
      "MD5Version 10 commandline x numFrames 2 numJoints 1 frameRate 24 numAnimatedComponents 0\n"
      "hierarchy { j -1 0 0 } bounds { ( 0 0 0 ) ( 0 0 0 ) ( 0 0 0 ) ( 0 0 0 ) }\n"
      "baseframe { ( 0 0 0 ) ( 0 0 0 ) }\n";
  // With no animated component a frame holds no value, so a stray one stands
  // where the closing brace must be.
  EXPECT_NE(Import(head + "frame 0 { 5 } frame 1 { }").output.find("Import failed"), std::string::npos);
  harness_.Reset();
  // Two frames are announced but only one is given, so the end of the text comes where frame 1
  // must start.
  EXPECT_NE(Import(head + "frame 0 { }").output.find("Import failed"), std::string::npos);
  harness_.Reset();
  // Accepted: the second frame's } may be left off like any last frame's.
  ASSERT_EQ(Import(head + "frame 0 { } frame 1 {").output.find("Import failed"), std::string::npos);
  ByteBuilder expected(true);
  expected.U32(0).I32(2).I32(1).F32(24);
  // One joint and no frame values: mask 0 gives flags 0x7F and nothing follows them.
  expected.U32(Md5CommandHarness::Ref("j")).F32(0).F32(0).F32(0).F32(-0.0f).F32(-0.0f).F32(-0.0f).F32(1).I32(0x7F);
  ASSERT_EQ(harness_.Resources().size(), 1u);
  EXPECT_EQ(Md5CommandHarness::Data(harness_.Resources()[0]), expected.bytes());
}

// A path given as a word is refused when the Input line reads it, before any file is loaded.
TEST_F(Md5AnimImportTest, ArgumentErrorsEndTheProcess) {
  ASSERT_TRUE(WriteFileText(scratch_.File("a.md5anim"), kMinimalAnim));
  CommandRun run = harness_.Run(ImportMd5AnimCommand, {{Word, "a.md5anim"}});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("[1] Unexpected token type\n"), std::string::npos) << run.output;

  // The missing name meets the End token, which stands for the line of the token before it.
  run = harness_.Run(ImportMd5AnimCommand, {{String, scratch_.File("a.md5anim")}});
  EXPECT_TRUE(run.exited);
  EXPECT_NE(run.output.find("[1] Unexpected token type\n"), std::string::npos) << run.output;

  // An integer where the skeleton name must be a string ends the run with a syntax error and adds
  // no resource.
  run = Import(kMinimalAnim, {{Word, "name"}, {Punctuation, ":"}, {Integer, "7"}});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("[1] Syntax error\n"), std::string::npos) << run.output;
  EXPECT_EQ(harness_.project()->resources, nullptr);
}

// nam is not the name option, so it is warned about once and the import goes on; the whole output
// is compared, so the following :, hero and 3 raise no message of their own.
TEST_F(Md5AnimImportTest, UnknownOptionWordsAreWarnedAbout) {
  const CommandRun run = Import(kMinimalAnim, {{Word, "nam"}, {Punctuation, ":"}, {String, "hero"}, {Integer, "3"}});
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.output, "   --- Import MD5 Animation\n       Input: " + scratch_.File("anim.md5anim") +
                            "\n       Name: walk\n[1] Warning: unknown option nam ignored\n");
  EXPECT_EQ(harness_.Resources().size(), 1u);
}

}  // namespace
