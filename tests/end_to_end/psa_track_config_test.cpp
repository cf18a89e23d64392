// An exporter's PSK and PSA through omedia and omrf2dpm: names padded with
// blanks, the track config beside the PSA, and a track that names no bone.
// The bone poses of the DPM are checked against matrices worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actorx_writer.h"
#include "dpm_reader.h"
#include "files.h"
#include "process.h"

namespace {

namespace ax = om::actorx;

const std::string kPadding(20, ' ');

// One triangle on the root; the arm is bound half a turn about z, 2 above
// the root. Names are padded as an old exporter pads them.
ax::PskFile PaddedModel() {
  ax::PskFile file;
  file.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  file.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}};
  file.faces = {{{0, 1, 2}, 0}};
  file.materials = {"skin" + kPadding};
  file.bones = {{"root" + kPadding, 0, {0, 0, 0, 1}, {0, 0, 0}},
                {"arm" + std::string(27, ' '), 0, {0, 0, 1, 0}, {0, 0, 2}}};
  file.weights = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}};
  return file;
}

// "wave", two frames at 10 per second. The root moves along x; the arm's keys
// hold what the exporter writes for a track without data in its position
// ((5, 0, 0) then (6, 0, 0)) and the identity rotation. "tail" is no bone.
ax::PsaFile Animations() {
  ax::PsaFile file;
  file.bones = {"root", "arm" + kPadding, "tail"};
  ax::PsaFileAnimation wave{"wave" + kPadding, 10.0f, 2, {}};
  for (int f = 0; f < 2; ++f) {
    wave.keys.push_back({{static_cast<float>(f), 0, 0}, {0, 0, 0, 1}});
    wave.keys.push_back({{5.0f + f, 0, 0}, {0, 0, 0, 1}});
    wave.keys.push_back({{0, 0, 0}, {0, 0, 0, 1}});
  }
  file.animations = {wave};
  return file;
}

struct Pose {
  float m[3][4];
};

const Pose kArmBind = {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 2}}};

std::string Compare(const om::dpm::BonePose& actual, const Pose& expected) {
  std::string differences;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (actual.m[r][c] != expected.m[r][c])
        differences += " m[" + std::to_string(r) + "][" + std::to_string(c) + "]=" + std::to_string(actual.m[r][c]);
  return differences;
}

class PsaTrackConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ax::WritePskFile(dir_.File("hero.psk"), PaddedModel()));
    ASSERT_TRUE(ax::WritePsaFile(dir_.File("anims.psa"), Animations()));
  }

  // Compiles with the given importpsa options and converts; returns omedia's output.
  std::string Build(const std::string& options) {
    EXPECT_TRUE(WriteFileText(dir_.File("build.oms"), "project \"hero.omdl\"\nimportpsk \"hero.psk\"\nnormals\n"
                                                      "importpsa \"anims.psa\"" + options + "\nfinish\n"));
    const ProcessResult compile = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir_.path());
    EXPECT_EQ(compile.status, 0) << compile.output;
    const ProcessResult convert = RunProgram({BuiltProgram("omrf2dpm"), "hero.omdl", "hero.dpm"}, dir_.path());
    EXPECT_EQ(convert.status, 0) << convert.output;
    converted_ = convert.output;
    Bytes bytes;
    EXPECT_TRUE(ReadFileBytes(dir_.File("hero.dpm"), &bytes));
    om::dpm::ReadError error;
    model_ = om::dpm::Model();
    EXPECT_TRUE(om::dpm::ReadModel(bytes.data(), bytes.size(), &model_, &error));
    return compile.output;
  }

  // The arm's pose in both frames of "wave" (DPM frames 1 and 2).
  void ExpectArm(const Pose& frame0, const Pose& frame1) {
    ASSERT_EQ(model_.frames.size(), 3u);
    ASSERT_EQ(model_.bones.size(), 2u);
    EXPECT_EQ(Compare(model_.frames[1].poses[1], frame0), "");
    EXPECT_EQ(Compare(model_.frames[2].poses[1], frame1), "");
    // The root moves as its track says.
    EXPECT_EQ(model_.frames[2].poses[0].m[0][3], 1.0f);
  }

  ScratchDir dir_;
  std::string converted_;
  om::dpm::Model model_;
};

// The names reach the DPM without their padding, the padded PSA track "arm"
// drives the padded PSK bone "arm", and the converter names the stray track.
TEST_F(PsaTrackConfig, PaddedNamesAreTrimmedAndStrayTracksWarnedAbout) {
  const std::string compiled = Build("");
  EXPECT_EQ(compiled.find("Track config"), std::string::npos) << compiled;
  EXPECT_EQ(converted_,
            "Warning: animation \"wave\" does not fit the skeleton\n"
            "       1 of its 3 tracks name no bone and have no effect: \"tail\"\n");
  ASSERT_EQ(model_.bones.size(), 2u);
  EXPECT_EQ(model_.bones[0].name, "root");
  EXPECT_EQ(model_.bones[1].name, "arm");
  ASSERT_EQ(model_.meshes.size(), 1u);
  EXPECT_EQ(model_.meshes[0].entry.shader, "skin");
  EXPECT_EQ(model_.frames[1].entry.name, "wave_0");
  // Without a config the arm takes the keys as they are.
  ExpectArm({{{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, {{{1, 0, 0, 6}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
}

// What the config removes keeps the bind pose; what it keeps animates.
TEST_F(PsaTrackConfig, RemovedTracksKeepTheBindPose) {
  struct Case {
    const char* parts;
    Pose frame0;
    Pose frame1;
  };
  const Case cases[] = {
      {"all", kArmBind, kArmBind},
      {"trans", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}}}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}}}},
      {"rot", {{{-1, 0, 0, 5}, {0, -1, 0, 0}, {0, 0, 1, 0}}}, {{{-1, 0, 0, 6}, {0, -1, 0, 0}, {0, 0, 1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts);
    ASSERT_TRUE(WriteFileText(dir_.File("anims.config"),
                              "[RemoveTracks]\r\nwave.1=" + std::string(c.parts) + "\r\nwave.2=all\r\n"));
    for (const char* compression : {"", " compression : high"}) {
      SCOPED_TRACE(compression);
      const std::string compiled = Build(compression);
      EXPECT_NE(compiled.find("       Track config: anims.config removes 2 of 3 tracks\n"), std::string::npos)
          << compiled;
      ExpectArm(c.frame0, c.frame1);
    }
  }
}

// A config named by the option replaces the one beside the PSA; "" turns it
// off. The depfile lists the config that was read.
TEST_F(PsaTrackConfig, TheOptionNamesAnotherConfig) {
  ASSERT_TRUE(WriteFileText(dir_.File("anims.config"), "[RemoveTracks]\nwave.1=trans\n"));
  ASSERT_TRUE(WriteFileText(dir_.File("other.config"), "[RemoveTracks]\nwave.1=all\n"));
  Build(" config : \"other.config\"");
  ExpectArm(kArmBind, kArmBind);
  Build(" config : \"\"");
  ExpectArm({{{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, {{{1, 0, 0, 6}, {0, 1, 0, 0}, {0, 0, 1, 0}}});

  ASSERT_TRUE(WriteFileText(dir_.File("build.oms"),
                            "project \"hero.omdl\"\nimportpsk \"hero.psk\"\nnormals\nimportpsa \"anims.psa\"\nfinish\n"));
  const ProcessResult compile =
      RunProgram({BuiltProgram("omedia"), "--depfile", "hero.d", "build.oms"}, dir_.path());
  ASSERT_EQ(compile.status, 0) << compile.output;
  Bytes depfile;
  ASSERT_TRUE(ReadFileBytes(dir_.File("hero.d"), &depfile));
  EXPECT_NE(std::string(depfile.begin(), depfile.end()).find("anims.config"), std::string::npos);
}

// A config that cannot be used is ignored with a warning that says which
// file and why; the animation is imported as if there were none.
TEST_F(PsaTrackConfig, UnusableConfigsAreIgnoredWithAWarning) {
  struct Case {
    const char* what;
    const char* config;  // written to anims.config; null: none
    const char* option;
    const char* warning;  // null: no warning
  };
  const Case cases[] = {
      {"no config beside the PSA", nullptr, "", nullptr},
      {"named config missing", nullptr, " config : \"gone.config\"",
       "[4] Warning: track config gone.config ignored\n       gone.config: No such file or directory\n"},
      {"named config is a folder", nullptr, " config : \".\"",
       "[4] Warning: track config . ignored\n       .: Is a directory\n"},
      {"malformed line", "[RemoveTracks]\nwave.1=all\nwave.one=all\n", "",
       "[4] Warning: track config anims.config ignored\n"
       "       anims.config:3: \"wave.one=all\": the track index \"one\" is not a whole number below 4294967296\n"},
      {"unknown sequence", "; exported\n[RemoveTracks]\nwalk.1=all\n", "",
       "[4] Warning: track config anims.config ignored\n"
       "       anims.config:3: no animation of the PSA file is named \"walk\"\n"},
      {"track past the bones", "[RemoveTracks]\nwave.3=rot\n", "",
       "[4] Warning: track config anims.config ignored\n"
       "       anims.config:2: track 3 of \"wave\" does not exist: the PSA file has 3 tracks per animation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(dir_.File("anims.config").c_str());
    if (c.config) {
      ASSERT_TRUE(WriteFileText(dir_.File("anims.config"), c.config));
    }
    const std::string compiled = Build(c.option);
    const size_t warning = compiled.find("Warning");
    if (c.warning) {
      EXPECT_NE(compiled.find(c.warning), std::string::npos) << compiled;
    } else {
      EXPECT_EQ(warning, std::string::npos) << compiled;
    }
    ExpectArm({{{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, {{{1, 0, 0, 6}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
  }
}

}  // namespace
