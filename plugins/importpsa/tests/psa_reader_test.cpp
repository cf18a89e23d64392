// Reading PSA files: the key conversion, and one small file per failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "om_fatal.h"
#include "psa_file_builder.h"
#include "psa_reader.h"

namespace {

// Two bones, one animation of two frames.
PsaFileBuilder SmallFile() {
  PsaFileBuilder file;
  file.bones = {"root", "child"};
  TestAnimation walk;
  walk.name = "walk";
  walk.frameCount = 2;
  walk.boneCount = 2;
  walk.keys = {Key(0, 0, 0), Key(1, 0, 0), Key(0, 1, 0), Key(1, 1, 0)};
  file.animations = {walk};
  return file;
}

struct ReadResult {
  bool failed = false;
  std::string output;
};

ReadResult Read(const Bytes& bytes, PsaData* data) {
  ReadResult result;
  // An exactly sized copy, so AddressSanitizer sees any read past the end.
  std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  om::actorx::ReadError error;
  if (!ReadPsa(exact.empty() ? nullptr : exact.data(), exact.size(), data, &error)) {
    result.failed = true;
    result.output = error.failure == om::actorx::Failure::kParse
                        ? "PSA parse failed: " + std::to_string(error.code) + "\n"
                        : std::string("PSA load failed\n");
  }
  return result;
}

TEST(PsaReader, ReadsNamesRatesAndKeys) {
  PsaFileBuilder file = SmallFile();
  file.bones[1] = std::string(64, 'b');  // a name filling the whole field stays whole
  file.animations[0].frameRate = -12.5f;  // kept: the converter judges the rate
  file.animations.push_back(file.animations[0]);
  file.animations[1].keys[3] = Key(7, 8, 9);
  PsaData data;
  ReadResult result = Read(file.Build(), &data);
  ASSERT_FALSE(result.failed) << result.output;
  EXPECT_EQ(result.output, "");
  ASSERT_EQ(data.boneCount, 2u);
  EXPECT_STREQ(data.boneNames[0].text, "root");
  EXPECT_EQ(std::string(data.boneNames[1].text), std::string(64, 'b'));
  ASSERT_EQ(data.animationCount, 2u);
  EXPECT_STREQ(data.animations[1].name, "walk");
  EXPECT_EQ(data.animations[0].frameRate, -12.5f);
  EXPECT_EQ(data.animations[0].frameCount, 2u);
  EXPECT_EQ(data.animations[0].keys[2].position[1], 1.0f);
  EXPECT_EQ(data.animations[1].keys[3].position[0], 7.0f);
  EXPECT_EQ(data.animations[1].keys[3].position[2], 9.0f);
}

struct RotationCase {
  float file[4];
  float root[4];   // stored for bone 0
  float other[4];  // stored for every other bone
};

TEST(PsaReader, ConvertsRotationsPerBone) {
  const std::vector<RotationCase> cases = {
      {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f, 0.5f}},
      {{0.5f, 0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {{0.0f, 0.6f, 0.0f, -0.8f}, {0.0f, 0.6f, 0.0f, 0.8f}, {0.0f, 0.6f, 0.0f, 0.8f}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file[0] << " " << c.file[1] << " " << c.file[2] << " " << c.file[3]);
    PsaFileBuilder file = SmallFile();
    TestKey key{{0, 0, 0}, {c.file[0], c.file[1], c.file[2], c.file[3]}};
    file.animations[0].keys = {key, key, key, key};  // two frames of two bones
    PsaData data;
    ASSERT_FALSE(Read(file.Build(), &data).failed);
    for (int k = 0; k < 4; ++k) {
      const float* expected = (k % 2 == 0) ? c.root : c.other;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(data.animations[0].keys[k].rotation[i], expected[i]) << k << " " << i;
    }
  }
}

struct FailureCase {
  const char* what;
  std::function<void(PsaFileBuilder*)> change;
  const char* message;
};

TEST(PsaReader, RejectsBrokenFiles) {
  const char* kLoad = "PSA load failed\n";
  const std::vector<FailureCase> cases = {
      {"head id", [](PsaFileBuilder* f) { f->headId = "ANIMHEAX"; }, "PSA parse failed: 99\n"},
      {"bone id, ninth byte", [](PsaFileBuilder* f) { f->boneId = "BONENAMEX"; }, "PSA parse failed: 103\n"},
      {"bone record size", [](PsaFileBuilder* f) { f->boneRecordSize = 121; }, "PSA parse failed: 104\n"},
      {"negative bone count", [](PsaFileBuilder* f) { f->boneCountField = -1; }, "PSA parse failed: 108\n"},
      {"info id", [](PsaFileBuilder* f) { f->infoId = "ANIMINFX"; }, "PSA parse failed: 117\n"},
      {"info record size", [](PsaFileBuilder* f) { f->infoRecordSize = 164; }, "PSA parse failed: 118\n"},
      {"no animations", [](PsaFileBuilder* f) { f->animationCountField = 0; }, "PSA parse failed: 121\n"},
      {"negative animation count", [](PsaFileBuilder* f) { f->animationCountField = -3; },
       "PSA parse failed: 123\n"},
      {"zero frame rate", [](PsaFileBuilder* f) { f->animations[0].frameRate = 0.0f; }, "PSA parse failed: 131\n"},
      {"bone count differs", [](PsaFileBuilder* f) { f->animations[0].boneCount = 3; }, "PSA parse failed: 132\n"},
      {"negative animation bone count", [](PsaFileBuilder* f) { f->animations[0].boneCount = -2; },
       "PSA parse failed: 132\n"},
      {"no frames", [](PsaFileBuilder* f) { f->animations[0].frameCount = 0; }, "PSA parse failed: 133\n"},
      {"negative frame count", [](PsaFileBuilder* f) { f->animations[0].frameCount = -1; },
       "PSA parse failed: 133\n"},
      {"key id", [](PsaFileBuilder* f) { f->keyId = "ANIMKEYZ"; }, "PSA parse failed: 145\n"},
      {"key record size", [](PsaFileBuilder* f) { f->keyRecordSize = 28; }, "PSA parse failed: 146\n"},
      {"one key short", [](PsaFileBuilder* f) { f->animations[0].keys.pop_back(); }, kLoad},
      {"bone count beyond the file", [](PsaFileBuilder* f) { f->boneCountField = 1000000; }, kLoad},
      {"animation count beyond the file", [](PsaFileBuilder* f) { f->animationCountField = 0x7FFFFFFF; }, kLoad},
      {"frame count beyond the file", [](PsaFileBuilder* f) { f->animations[0].frameCount = 0x7FFFFFFF; }, kLoad},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    PsaFileBuilder file = SmallFile();
    c.change(&file);
    PsaData data;
    ReadResult result = Read(file.Build(), &data);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output, c.message);
  }
}

TEST(PsaReader, EveryTruncationFailsAsAShortFile) {
  Bytes whole = SmallFile().Build();
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    PsaData data;
    ReadResult result = Read(Bytes(whole.begin(), whole.begin() + size), &data);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output, "PSA load failed\n");
  }
}

TEST(PsaReader, AcceptsLongerIdsAndSurplusKeys) {
  PsaFileBuilder file = SmallFile();
  file.headId = "ANIMHEAD-extra";
  file.boneId = "BONENAMES-extra";
  file.animations[0].keys.push_back(Key(9, 9, 9));  // one key more than needed
  PsaData data;
  ReadResult result = Read(file.Build(), &data);
  EXPECT_FALSE(result.failed) << result.output;
}

}  // namespace
