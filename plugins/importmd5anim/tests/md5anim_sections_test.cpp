// Long frame sections are read on two cores. Whatever the text, the parse must
// give exactly what one core gives: the same frames value by value when
// accepted, the same line and reason when refused.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "md5anim_parser.h"

namespace {

struct Outcome {
  bool accepted = false;
  Md5Error error;
  Md5Animation animation;
};

Outcome Parse(const std::string& text, uint64_t minimumTokens) {
  Outcome outcome;
  Md5SectionSplit split;
  split.minimumTokens = minimumTokens;
  // An exactly sized copy, so AddressSanitizer sees any read past the end.
  const std::vector<char> bytes(text.begin(), text.end());
  outcome.accepted =
      ParseMd5Animation(bytes.data(), static_cast<uint32_t>(bytes.size()), &outcome.animation, &outcome.error, split);
  return outcome;
}

void ExpectSameOutcome(const Outcome& one, const Outcome& two, const std::string& what) {
  ASSERT_EQ(one.accepted, two.accepted) << what;
  EXPECT_EQ(one.error.line, two.error.line) << what;
  EXPECT_EQ(one.error.reason, two.error.reason) << what;
  if (!one.accepted) return;
  ASSERT_EQ(one.animation.frames.Count(), two.animation.frames.Count()) << what;
  for (uint32_t r = 0; r < one.animation.frames.Count(); ++r) {
    ASSERT_EQ(std::memcmp(&one.animation.frames[r], &two.animation.frames[r], sizeof(Md5FrameValues)), 0)
        << what << ": record " << r;
  }
}

// Two joints (all six components, and position x and rotation z only) over
// `count` frames; `frameText` writes the values of frame f, `between` what
// follows them when another frame comes.
std::string Animation(uint32_t count, std::string (*frameText)(uint32_t f), const std::string& between = "}\n") {
  std::string text = "MD5Version 10\ncommandline \"\"\nnumFrames " + std::to_string(count) +
                     "\nnumJoints 2\nframeRate 24\nnumAnimatedComponents 8\n"
                     "hierarchy {\n\t\"root\" -1 63 0\n\t\"arm\" 0 33 6\n}\nbounds {\n";
  for (uint32_t f = 0; f < count; ++f) text += "\t( -1 -1 -1 ) ( 1 1 1 )\n";
  text += "}\nbaseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n\t( 1 2 3 ) ( 0.5 0 0 )\n}\n";
  for (uint32_t f = 0; f < count; ++f) {
    text += "frame " + std::to_string(f) + " {" + frameText(f);
    if (f + 1 < count) text += between;
  }
  return text + "}\n";
}

std::string PlainFrame(uint32_t f) {
  return "\n\t" + std::to_string(f) + ".5 0.25 -" + std::to_string(f % 7) + " 0.1 0.2 0.3\n\t1." +
         std::to_string(f) + " -0.75\n";
}

// The seventh value is the word "frame" (read as 0) at the start of a line and
// the eighth is f + 2, and the next frame follows on the same line (see the
// case), so every line looks like the start of frame f + 2.
std::string MisleadingFrame(uint32_t f) { return " 1 2 3 4 5 6\nframe " + std::to_string(f + 2) + " "; }

// Frame 3/4 of the way through lacks a value (its "}" is read as one, and the
// next "frame" stands where "}" is expected).
std::string LateShortFrame(uint32_t f) { return f == 300 ? " 1 2 3 4 5 6 7\n" : PlainFrame(f); }

TEST(Md5AnimSections, TwoCoresReadWhatOneCoreReads) {
  const uint64_t disabled = std::numeric_limits<uint64_t>::max();
  std::string cut = Animation(500, PlainFrame);
  cut.resize(cut.size() - 3000);
  std::string wrongNumber = Animation(400, PlainFrame);
  wrongNumber.replace(wrongNumber.find("frame 350 "), 10, "frame 351 ");
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"plain frames", Animation(600, PlainFrame), true},
      {"few frames", Animation(4, PlainFrame), true},
      {"one frame", Animation(1, PlainFrame), true},
      {"every line looks like a frame start", Animation(500, MisleadingFrame, "} "), true},
      {"a short frame in the second half", Animation(400, LateShortFrame), false},
      {"a wrong frame number in the second half", wrongNumber, false},
      {"the text ends in the second half", cut, false},
  };
  for (const Case& c : cases) {
    const Outcome oneCore = Parse(c.text, disabled);
    EXPECT_EQ(oneCore.accepted, c.accepted) << c.name << ": " << oneCore.error.reason;
    ExpectSameOutcome(oneCore, Parse(c.text, 1), c.name);
  }
}

}  // namespace
