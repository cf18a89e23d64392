// The track config beside a PSA file: what its lines mean, the first line it
// cannot read, and its removals matched against the animations of a file.
#include "track_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "removed_tracks.h"
#include "track_config_file.h"

namespace {

// fault is only filled when ok is false, and the tests then expect removals to be empty.
struct Parsed {
  bool ok;
  std::vector<TrackRemoval> removals;
  TrackConfigFault fault;
};

Parsed Parse(const std::string& text) {
  Parsed parsed;
  // An exactly sized copy, so AddressSanitizer sees any read past the end.
  std::vector<char> exact(text.begin(), text.end());
  parsed.ok = ParseTrackConfig(exact.data(), exact.size(), &parsed.removals, &parsed.fault);
  return parsed;
}

// "sequence.track=parts@line" per removal.
std::string Describe(const std::vector<TrackRemoval>& removals) {
  std::string text;
  for (const TrackRemoval& r : removals) {
    // parts appears as its number: the expected strings give all 3, rot 2 and trans 1; line is the
    // config line the removal came from.
    text += r.sequence + "." + std::to_string(r.track) + "=" + std::to_string(r.parts) + "@" +
            std::to_string(r.line) + " ";
  }
  return text;
}

TEST(TrackConfig, ReadsRemovalsOfTheRemoveTracksSection) {
  struct Case {
    const char* what;
    std::string text;
    std::string removals;
  };
  const std::vector<Case> cases = {
      {"empty file", "", ""},
      {"section without lines", "[RemoveTracks]\n", ""},
      {"the three parts", "[RemoveTracks]\nidle.0=all\nidle.12=trans\nwalk.3=rot", "idle.0=3@2 idle.12=1@3 walk.3=2@4 "},
      {"blanks, case and CRLF", "[ removetracks ]\r\n\t Crouch Walk . 4 = ROT \r\n", "Crouch Walk.4=2@2 "},
      {"lone CR ends lines", "[RemoveTracks]\ridle.1=all\r", "idle.1=3@2 "},
      {"byte order mark, comments, blank lines", "\xEF\xBB\xBF; exporter\n\n[RemoveTracks]\n# note\n\nidle.0=all\n",
       "idle.0=3@6 "},
      {"other sections are not read", "[AnimSeq]\nidle=1\nno equals sign\n[RemoveTracks]\nidle.2=trans\n[Other]\nx\n",
       "idle.2=1@5 "},
      {"dots in the sequence name", "[RemoveTracks]\nwalk.fast.7=all\n", "walk.fast.7=3@2 "},
      {"largest index", "[RemoveTracks]\nidle.4294967295=all\n", "idle.4294967295=3@2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Parsed parsed = Parse(c.text);
    ASSERT_TRUE(parsed.ok) << parsed.fault.line << ": " << parsed.fault.reason;
    EXPECT_EQ(Describe(parsed.removals), c.removals);
  }
}

TEST(TrackConfig, NamesTheFirstMalformedLine) {
  struct Case {
    const char* what;
    std::string text;
    uint32_t line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"line before any section", "idle.0=all\n", 1, "\"idle.0=all\": the line stands before the first section"},
      {"unclosed section", "[RemoveTracks]\n[Other\n", 2, "\"[Other\": the section header has no closing \"]\""},
      {"no equals sign", "[RemoveTracks]\nidle.0 all\n", 2,
       "\"idle.0 all\": expected <sequence>.<track index>=all|trans|rot"},
      {"no dot", "[RemoveTracks]\nidle=all\n", 2, "\"idle=all\": expected <sequence>.<track index>=all|trans|rot"},
      {"dot after the equals sign only", "[RemoveTracks]\nidle=a.b\n", 2,
       "\"idle=a.b\": expected <sequence>.<track index>=all|trans|rot"},
      {"empty sequence", "[RemoveTracks]\n.3=all\n", 2, "\".3=all\": the sequence name is empty"},
      {"index not a number", "[RemoveTracks]\nidle.x=all\n", 2,
       "\"idle.x=all\": the track index \"x\" is not a whole number below 4294967296"},
      {"negative index", "[RemoveTracks]\nidle.-1=all\n", 2,
       "\"idle.-1=all\": the track index \"-1\" is not a whole number below 4294967296"},
      {"empty index", "[RemoveTracks]\nidle.=all\n", 2,
       "\"idle.=all\": the track index \"\" is not a whole number below 4294967296"},
      {"index too large", "[RemoveTracks]\nidle.4294967296=all\n", 2,
       "\"idle.4294967296=all\": the track index \"4294967296\" is not a whole number below 4294967296"},
      {"unknown part", "[RemoveTracks]\nidle.0=all\nidle.1=scale\n", 3, "\"idle.1=scale\": \"scale\" is not all, trans or rot"},
      {"empty part", "[RemoveTracks]\nidle.1=\n", 2, "\"idle.1=\": \"\" is not all, trans or rot"},
      {"NUL byte", std::string("[RemoveTracks]\nidle.0=all\0\n", 27), 2, "the line holds a NUL byte: not a text file"},
      {"control bytes and long lines are shown cut", "[RemoveTracks]\n\x01" + std::string(60, 'a') + "\n", 2,
       "\"?" + std::string(47, 'a') + "...\": expected <sequence>.<track index>=all|trans|rot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Parsed parsed = Parse(c.text);
    ASSERT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.fault.line, c.line);
    EXPECT_EQ(parsed.fault.reason, c.reason);
    // A failed parse keeps no removals from the lines before the fault.
    EXPECT_TRUE(parsed.removals.empty());
  }
}

// Two animations, "idle" twice and "walk", over three bones.
struct ThreeBonePsa {
  PsaData data;
  PsaKey keys[9] = {};

  // Only names and frame counts are set; calloc leaves every other field zero.
  ThreeBonePsa() {
    data.boneNames = static_cast<PsaBoneName*>(std::calloc(3, sizeof(PsaBoneName)));
    data.boneCount = 3;
    data.animations = static_cast<PsaAnimation*>(std::calloc(3, sizeof(PsaAnimation)));
    data.animationCount = 3;
    const char* names[3] = {"idle", "walk", "idle"};
    for (int a = 0; a < 3; ++a) {
      // snprintf keeps each name within its field and ends it with a NUL.
      std::snprintf(data.animations[a].name, sizeof data.animations[a].name, "%s", names[a]);
      data.animations[a].frameCount = 1;
    }
  }
};

TEST(TrackConfig, MatchesRemovalsToEveryAnimationOfTheName) {
  ThreeBonePsa psa;
  // idle.0 is given twice, trans then rot, and the parts combine to 3; every removal applies to
  // both idle animations.
  const Parsed parsed = Parse("[RemoveTracks]\nidle.0=trans\nidle.0=rot\nwalk.2=rot\nidle.1=trans\n");
  ASSERT_TRUE(parsed.ok);
  RemovedTracks removed;
  TrackConfigFault fault;
  ASSERT_TRUE(ResolveTrackRemovals(parsed.removals, psa.data, &removed, &fault)) << fault.reason;
  // Rows: idle, walk, idle; columns: bones 0, 1, 2.
  EXPECT_EQ(removed.parts, (std::vector<uint8_t>{3, 1, 0, 0, 0, 2, 3, 1, 0}));
  // trackCount counts the nonzero entries: 3, 1, 2, 3 and 1 make five.
  EXPECT_EQ(removed.trackCount, 5u);
}

TEST(TrackConfig, RefusesRemovalsThatDoNotFitTheFile) {
  ThreeBonePsa psa;
  struct Case {
    std::string text;
    uint32_t line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"[RemoveTracks]\nidle.0=all\nrun.0=all\n", 3, "no animation of the PSA file is named \"run\""},
      {"[RemoveTracks]\nIdle.0=all\n", 2, "no animation of the PSA file is named \"Idle\""},
      {"[RemoveTracks]\nwalk.3=all\n", 2, "track 3 of \"walk\" does not exist: the PSA file has 3 tracks per animation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed parsed = Parse(c.text);
    ASSERT_TRUE(parsed.ok);
    RemovedTracks removed;
    TrackConfigFault fault;
    EXPECT_FALSE(ResolveTrackRemovals(parsed.removals, psa.data, &removed, &fault));
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.reason, c.reason);
    // A refusal leaves removed.parts empty rather than partly filled.
    EXPECT_TRUE(removed.parts.empty());
  }
}

TEST(TrackConfig, ConfigBesideThePsaFile) {
  // The last extension is replaced by .config, whatever its case. A name with no dot after its
  // last slash, or one like .psa that starts with its only dot, gets .config appended.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"walk.psa", "walk.config"},          {"anims/crouch.PSA", "anims/crouch.config"},
      {"a.b/walk", "a.b/walk.config"},      {"anims/.psa", "anims/.psa.config"},
      {"two.dots.psa", "two.dots.config"},  {"/abs/path/x.psa", "/abs/path/x.config"},
  };
  for (const auto& [psa, config] : cases) EXPECT_EQ(ConfigBesidePsa(psa), config) << psa;
}

}  // namespace
