// Reading PSA files: the key conversion, and one small file per failure.
#include "psa_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "actorx_writer.h"
#include "om_fatal.h"
#include "psa_file_builder.h"

namespace {

// Two bones, one animation of two frames.
PsaFileBuilder SmallFile() {
  // Written as chunks head, bones, info and keys; the keys list frame 0's two bones, then frame
  // 1's.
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

// warnings is filled by the reader even on success; output is only set when the read fails.
struct ReadResult {
  bool failed = false;
  std::string output;
  std::vector<std::string> warnings;
};

ReadResult Read(const Bytes& bytes, PsaData* data) {
  ReadResult result;
  // An exactly sized copy, so AddressSanitizer sees any read past the end.
  std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  om::actorx::ReadError error;
  // An empty input is passed as a null pointer with size 0.
  if (!ReadPsa(exact.empty() ? nullptr : exact.data(), exact.size(), data, &error, &result.warnings)) {
    result.failed = true;
    // The command's message and detail line, for a file named anims.psa.
    result.output =
        (error.failure == om::actorx::Failure::kParse ? "PSA parse failed: " + std::to_string(error.code) + "\n"
                                                      : std::string("PSA load failed\n")) +
        "       anims.psa: " + error.why + "\n";
  }
  return result;
}

TEST(PsaReader, ReadsNamesRatesAndKeys) {
  PsaFileBuilder file = SmallFile();
  file.bones[1] = std::string(64, 'b');   // a name filling the whole field stays whole
  file.animations[0].frameRate = -12.5f;  // kept: the converter judges the rate
  // A second copy with one key changed shows that each animation's keys are read on their own.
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
  // Index 2 is frame 1, bone 0, whose Key(0, 1, 0) has y = 1.
  EXPECT_EQ(data.animations[0].keys[2].position[1], 1.0f);
  EXPECT_EQ(data.animations[1].keys[3].position[0], 7.0f);
  EXPECT_EQ(data.animations[1].keys[3].position[2], 9.0f);
}

// Exporters pad names with blanks; the names are stored without them, so a
// track "Bone01   " binds to the bone "Bone01".
TEST(PsaReader, TrimsTrailingBlanksFromBoneAndAnimationNames) {
  // Trailing spaces and tabs are dropped, whatever their number; 63 c's and a space still fit the
  // 64-byte field that ReadsNamesRatesAndKeys fills whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Bone01" + std::string(25, ' '), "Bone01"},
      {"Bone 02 \t ", "Bone 02"},          // blanks inside stay
      {"  lead", "  lead"},                // and so do leading ones
      {std::string(31, ' '), ""},          // a name of blanks only is empty
      {std::string(63, 'c') + " ", std::string(63, 'c')},
      {"tab\t", "tab"},
  };
  for (const auto& [stored, read] : cases) {
    SCOPED_TRACE("\"" + stored + "\"");
    PsaFileBuilder file = SmallFile();
    file.bones[1] = stored;
    file.animations[0].name = stored;
    PsaData data;
    ReadResult result = Read(file.Build(), &data);
    ASSERT_FALSE(result.failed) << result.output;
    EXPECT_EQ(std::string(data.boneNames[1].text), read);
    EXPECT_EQ(std::string(data.animations[0].name), read);
    // Bone 0 is checked every time to show that trimming bone 1 leaves its neighbour untouched.
    EXPECT_STREQ(data.boneNames[0].text, "root");
  }
}

struct RotationCase {
  float file[4];
  float root[4];   // stored for bone 0
  float other[4];  // stored for every other bone
};

TEST(PsaReader, ConvertsRotationsPerBone) {
  // The expected values follow one pattern: bone 0 flips the sign of y, every other bone flips x,
  // y and z, and a result with negative w is then negated whole. For example, (0.5, 0.5, 0.5,
  // -0.5) becomes (0.5, -0.5, 0.5, -0.5) and then (-0.5, 0.5, -0.5, 0.5) for the root.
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
      // Keys run bone by bone within each frame, so even indices are bone 0 and odd ones bone 1.
      const float* expected = (k % 2 == 0) ? c.root : c.other;
      // EXPECT_EQ compares floats exactly, and -0.0f equals 0.0f, so the zero components of the
      // third case pass whatever their sign.
      for (int i = 0; i < 4; ++i) EXPECT_EQ(data.animations[0].keys[k].rotation[i], expected[i]) << k << " " << i;
    }
  }
}

struct FailureCase {
  const char* what;
  std::function<void(PsaFileBuilder*)> change;
  const char* message;
};

// A BONENAMEX id is skipped as an unknown chunk (its warning lands in warnings, unchecked here),
// so the failure reports chunk 3, ANIMINFO, standing where BONENAMES must. A negative animation
// bone count reaches the same code 132 as a mismatched one.
TEST(PsaReader, RejectsBrokenFiles) {
  // Worked sizes: 2 frames × 2 bones × 32 bytes = 128 needed, three keys give 96. After the bone
  // header, 240 + 32 + 168 + 32 + 128 = 600 remain, against 1000000 × 120 = 120000000. After the
  // info header, 168 + 32 + 128 = 328 remain, against 2147483647 × 168 = 360777252696. And
  // 2147483647 frames × 2 bones = 4294967294 keys.
  const std::vector<FailureCase> cases = {
      {"head id", [](PsaFileBuilder* f) { f->headId = "ANIMHEAX"; },
       "PSA parse failed: 99\n       anims.psa: chunk 1 is ANIMHEAX, expected ANIMHEAD\n"},
      {"bone id, ninth byte", [](PsaFileBuilder* f) { f->boneId = "BONENAMEX"; },
       "PSA parse failed: 103\n       anims.psa: chunk 3 is ANIMINFO, expected BONENAMES\n"},
      {"bone record size", [](PsaFileBuilder* f) { f->boneRecordSize = 121; },
       "PSA parse failed: 104\n       anims.psa: chunk 2 BONENAMES has records of 121 bytes, expected 120\n"},
      {"negative bone count", [](PsaFileBuilder* f) { f->boneCountField = -1; },
       "PSA parse failed: 108\n       anims.psa: chunk 2 BONENAMES has a negative record count -1\n"},
      {"info id", [](PsaFileBuilder* f) { f->infoId = "ANIMINFX"; },
       "PSA parse failed: 117\n       anims.psa: chunk 4 is ANIMKEYS, expected ANIMINFO\n"},
      {"info record size", [](PsaFileBuilder* f) { f->infoRecordSize = 164; },
       "PSA parse failed: 118\n       anims.psa: chunk 3 ANIMINFO has records of 164 bytes, expected 168\n"},
      {"no animations", [](PsaFileBuilder* f) { f->animationCountField = 0; },
       "PSA parse failed: 121\n       anims.psa: chunk 3 ANIMINFO holds no animation\n"},
      {"negative animation count", [](PsaFileBuilder* f) { f->animationCountField = -3; },
       "PSA parse failed: 123\n       anims.psa: chunk 3 ANIMINFO has a negative record count -3\n"},
      {"zero frame rate", [](PsaFileBuilder* f) { f->animations[0].frameRate = 0.0f; },
       "PSA parse failed: 131\n       anims.psa: chunk 3 ANIMINFO record 0: the frame rate is 0\n"},
      {"bone count differs", [](PsaFileBuilder* f) { f->animations[0].boneCount = 3; },
       "PSA parse failed: 132\n       anims.psa: chunk 3 ANIMINFO record 0: the animation has 3 bones, BONENAMES 2\n"},
      {"negative animation bone count", [](PsaFileBuilder* f) { f->animations[0].boneCount = -2; },
       "PSA parse failed: 132\n       anims.psa: chunk 3 ANIMINFO record 0: the animation has -2 bones, BONENAMES 2\n"},
      {"no frames", [](PsaFileBuilder* f) { f->animations[0].frameCount = 0; },
       "PSA parse failed: 133\n       anims.psa: chunk 3 ANIMINFO record 0: the frame count 0 is not above 0\n"},
      {"negative frame count", [](PsaFileBuilder* f) { f->animations[0].frameCount = -1; },
       "PSA parse failed: 133\n       anims.psa: chunk 3 ANIMINFO record 0: the frame count -1 is not above 0\n"},
      {"key id", [](PsaFileBuilder* f) { f->keyId = "ANIMKEYZ"; },
       "PSA parse failed: 145\n       anims.psa: the file has no ANIMKEYS chunk\n"},
      {"key record size", [](PsaFileBuilder* f) { f->keyRecordSize = 28; },
       "PSA parse failed: 146\n       anims.psa: chunk 4 ANIMKEYS has records of 28 bytes, expected 32\n"},
      {"one key short", [](PsaFileBuilder* f) { f->animations[0].keys.pop_back(); },
       "PSA load failed\n       anims.psa: chunk 4 ANIMKEYS needs 128 bytes of records, but the file ends 96 bytes "
       "after its header\n"},
      {"bone count beyond the file", [](PsaFileBuilder* f) { f->boneCountField = 1000000; },
       "PSA load failed\n       anims.psa: chunk 2 BONENAMES needs 120000000 bytes of records, but the file ends 600 "
       "bytes after its header\n"},
      {"animation count beyond the file", [](PsaFileBuilder* f) { f->animationCountField = 0x7FFFFFFF; },
       "PSA load failed\n       anims.psa: chunk 3 ANIMINFO needs 360777252696 bytes of records, but the file ends 328 "
       "bytes after its header\n"},
      {"frame count beyond the file", [](PsaFileBuilder* f) { f->animations[0].frameCount = 0x7FFFFFFF; },
       "PSA load failed\n       anims.psa: chunk 3 ANIMINFO record 0: its 4294967294 keys do not fit in the rest of "
       "the file\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh SmallFile, so only its own change is tested.
    PsaFileBuilder file = SmallFile();
    c.change(&file);
    PsaData data;
    ReadResult result = Read(file.Build(), &data);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output, c.message);
  }
}

// A file cut where the bones or the animations would start lacks that chunk
// and gives its id code; cut anywhere else, the load fails (also right after
// the animations: their keys are checked against the rest of the file first).
TEST(PsaReader, EveryTruncationFailsAsAShortFile) {
  Bytes whole = SmallFile().Build();
  // A 32-byte head header, a 32-byte bone header and two 120-byte bone records make 304, where the
  // ANIMINFO header would start.
  const size_t bonesEnd = 32 + 32 + 2 * 120;
  // Every prefix is read, from 0 bytes up to one byte short of the whole file.
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    PsaData data;
    ReadResult result = Read(Bytes(whole.begin(), whole.begin() + size), &data);
    EXPECT_TRUE(result.failed);
    // Size 32 ends right after the head header, where the bone chunk would start.
    const char* first = size == 32         ? "PSA parse failed: 103\n"
                        : size == bonesEnd ? "PSA parse failed: 117\n"
                                           : "PSA load failed\n";
    // Only the first output line is compared, since the detail line varies with the size.
    EXPECT_EQ(result.output.substr(0, result.output.find('\n') + 1), first);
  }
}

TEST(PsaReader, AcceptsLongerIdsAndSurplusKeys) {
  PsaFileBuilder file = SmallFile();
  // Ids that begin with the known id are accepted, unlike BONENAMEX in RejectsBrokenFiles, whose
  // ninth byte differs.
  file.headId = "ANIMHEAD-extra";
  file.boneId = "BONENAMES-extra";
  // Five keys where 2 frames × 2 bones need four.
  file.animations[0].keys.push_back(Key(9, 9, 9));  // one key more than needed
  PsaData data;
  ReadResult result = Read(file.Build(), &data);
  EXPECT_FALSE(result.failed) << result.output;
}

// Files of newer exporters: chunks of unknown kinds between the known ones,
// scale keys and other chunks after the keys. Each is skipped with one
// warning; the animations read as without them.
TEST(PsaReader, SkipsUnknownChunksAndScaleKeys) {
  namespace ax = om::actorx;
  // change edits a copy of base; warnings is the exact list expected, in file order.
  struct Case {
    const char* what;
    void (*change)(ax::PsaFile*);
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"plain", [](ax::PsaFile*) {}, {}},
      {"unknown chunks between the known ones",
       [](ax::PsaFile* f) {
         // Chunks are numbered in file order, unknown ones included: head 1, NOTES 2, bones 3,
         // BONEXTRA 4, EMPTY 5, info 6, GROUPS 7. A chunk of 0 records is warned about too, and a
         // count of 1 reads as record.
         f->others[ax::kPsaAfterHeader] = {{"NOTES", 1, 5}};
         f->others[ax::kPsaAfterBones] = {{"BONEXTRA", 4, 2}, {"EMPTY", 0, 0}};
         f->others[ax::kPsaAfterInfo] = {{"GROUPS", 8, 1}};
       },
       {"chunk 2 NOTES with 5 records skipped: unknown chunk", "chunk 4 BONEXTRA with 2 records skipped: unknown chunk",
        "chunk 5 EMPTY with 0 records skipped: unknown chunk", "chunk 7 GROUPS with 1 record skipped: unknown chunk"}},
      {"unit scale keys are silent",
       [](ax::PsaFile* f) {
         // Scale keys that are all 1 give no warning.
         f->scaleKeys = {{{1, 1, 1}}, {{1, 1, 1}}};
       },
       {}},
      {"scale keys other than 1, then an unknown chunk",
       [](ax::PsaFile* f) {
         // Record 1, (1, 2, 1), is the first not all 1 and the only one named, though record 2
         // differs too.
         f->scaleKeys = {{{1, 1, 1}}, {{1, 2, 1}}, {{3, 3, 3}}};
         f->others[ax::kPsaAfterKeys] = {{"CURVES", 12, 2}};
       },
       {"chunk 5 SCALEKEYS record 1: scale keys other than 1 are ignored",
        "chunk 6 CURVES with 2 records skipped: unknown chunk"}},
      {"a chunk after the keys that runs past the end",
       [](ax::PsaFile* f) {
         // The byte removed at 515 cuts this trailing chunk; the read still succeeds with one
         // warning. 664 is the end of the key records: 32 + 32 + 240 + 32 + 168 + 32 + 128.
         f->others[ax::kPsaAfterKeys] = {{"CURVES", 12, 2}};
       },
       {"chunk 5 CURVES at byte 664 runs past the end of the file; the rest of the file is ignored"}},
  };
  // The plain file's read is the reference that every case's keys must equal.
  PsaData plain;
  ax::PsaFile base;
  base.bones = {"root", "child"};
  base.animations = {{"walk", 30.0f, 2, {}}};
  // Four keys, frame by frame and bone by bone, with x positions 0 to 3 to tell them apart.
  for (int k = 0; k < 4; ++k) base.animations[0].keys.push_back({{float(k), 0, 0}, {0, 0, 0, 1}});
  ASSERT_FALSE(Read(ax::PsaFileBytes(base), &plain).failed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ax::PsaFile file = base;
    c.change(&file);
    Bytes bytes = ax::PsaFileBytes(file);
    // The case is picked by its description; dropping the last byte shortens only the CURVES chunk
    // at the end.
    if (std::string(c.what).find("past the end") != std::string::npos) bytes.resize(bytes.size() - 1);
    PsaData data;
    ReadResult result = Read(bytes, &data);
    ASSERT_FALSE(result.failed) << result.output;
    EXPECT_EQ(result.warnings, c.warnings);
    ASSERT_EQ(data.animationCount, 1u);
    ASSERT_EQ(data.animations[0].frameCount, 2u);
    // Comparing x positions with the plain read shows the skipped chunks did not shift the keys.
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(data.animations[0].keys[k].position[0], plain.animations[0].keys[k].position[0]);
  }
}

}  // namespace
