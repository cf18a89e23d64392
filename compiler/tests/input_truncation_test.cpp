// A large input that another program shortens while omedia works on it. The
// file is shortened at a chosen moment by an interposer preloaded into
// omedia (shorten_on_read.cpp), so the test never depends on timing:
// shortened during the read, the file is refused with its own message, exit
// status 1 and no container; shortened after the read, while the command
// parses it, the command parses the copy it read and the container is the
// same as from the untouched file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "actorx_writer.h"
#include "files.h"
#include "process.h"

namespace {

using om::actorx::PskFile;

// A skinned strip of 120,000 points (about 5 MB in the extended layouts, so
// the file is large as a real model is): one wedge and one weight per point,
// one face per three points.
PskFile LargeModel() {
  constexpr uint32_t kPoints = 120000;
  PskFile file;
  file.wedgeLayout = om::actorx::PskWedgeLayout::kExtended;
  file.faceLayout = om::actorx::PskFaceLayout::kWide;
  file.materials = {"Skin"};
  file.bones = {{"Root", -1, {0, 0, 0, 1}, {0, 0, 0}}};
  for (uint32_t i = 0; i < kPoints; ++i) {
    const float x = static_cast<float>(i % 400);
    const float y = static_cast<float>(i / 400);
    file.points.push_back({x, y, 0});
    file.wedges.push_back({i, x / 400, y / 300, 0});
    file.weights.push_back({1.0f, i, 0});
  }
  for (uint32_t i = 0; i + 2 < kPoints; i += 3) file.faces.push_back({{i, i + 1, i + 2}, 0});
  return file;
}

class InputTruncation : public testing::Test {
 protected:
  void SetUp() override {
    psk_ = om::actorx::PskFileBytes(LargeModel());
    ASSERT_GT(psk_.size(), size_t{4} << 20);
    ASSERT_TRUE(WriteFileText(dir_.File("script.oms"),
                              "project \"out.omdl\"\nimportpsk \"model.psk\" name : \"strip\"\nfinish\n"));
  }

  // Writes the whole model again and runs omedia -q with the interposer; an
  // empty `when` leaves the file alone.
  ProcessResult Run(const std::string& when, size_t shortenTo) {
    EXPECT_TRUE(WriteFileBytes(dir_.File("model.psk"), Bytes(psk_.begin(), psk_.end())));
    std::remove(dir_.File("out.omdl").c_str());
    // A sanitizer runtime in omedia must not insist on coming first.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> argv = {"/usr/bin/env", std::string("LD_PRELOAD=") + OM_SHORTEN_ON_READ,
                                     "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                         ":verify_asan_link_order=0"};
    if (!when.empty()) {
      argv.push_back("OM_SHORTEN_FILE=" + dir_.File("model.psk"));
      argv.push_back("OM_SHORTEN_TO=" + std::to_string(shortenTo));
      argv.push_back("OM_SHORTEN_WHEN=" + when);
    }
    argv.insert(argv.end(), {BuiltProgram("omedia"), "-q", "script.oms"});
    return RunProgram(argv, dir_.path());
  }

  std::vector<uint8_t> psk_;
  ScratchDir dir_;
};

TEST_F(InputTruncation, ShortenedWhileReadIsRefusedShortenedLaterIsReadWhole) {
  const ProcessResult untouched = Run("", 0);
  ASSERT_EQ(untouched.status, 0) << untouched.output;
  Bytes whole;
  ASSERT_TRUE(ReadFileBytes(dir_.File("out.omdl"), &whole));

  const std::string refused =
      "   --- Import PSK\n       Input: model.psk\nCould not open model.psk\n       the file became shorter while it was read\n";
  const struct {
    const char* name;
    const char* when;
    size_t length;
  } refusals[] = {
      {"cut to nothing before the read", "before", 0},
      {"cut in half before the read", "before", psk_.size() / 2},
      {"one byte lost before the read", "before", psk_.size() - 1},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    const ProcessResult run = Run(c.when, c.length);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, refused);
    EXPECT_FALSE(FileExists(dir_.File("out.omdl")));
  }

  // Cut while the command parses: it parses the bytes it read.
  for (size_t length : {size_t{0}, psk_.size() / 2}) {
    SCOPED_TRACE(length);
    const ProcessResult run = Run("after", length);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    Bytes container;
    ASSERT_TRUE(ReadFileBytes(dir_.File("out.omdl"), &container));
    EXPECT_TRUE(container == whole);
  }
}

}  // namespace
