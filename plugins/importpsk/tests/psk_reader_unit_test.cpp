// In-process checks of the reader and the derived tables: truncated files in
// exactly sized buffers, the rotation conversion, and the blend numbering
// against a direct transcription of the pairwise search it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "expect_data.h"
#include "om_fatal.h"
#include "psk_blends.h"
#include "psk_fixtures.h"
#include "psk_reader.h"
#include "psk_resources.h"

namespace {

// Runs ReadPsk on a heap copy of exactly `size` bytes (so AddressSanitizer
// sees any over-read); returns 1 on a failure, with the message the command
// would print, or -1 when it parsed.
int ReadStatus(const Bytes& file, size_t size, std::string* printed, std::vector<std::string>* warnings = nullptr) {
  // A size of 0 still allocates one byte, so free gets a real pointer and nothing is copied.
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size) std::memcpy(copy, file.data(), size);
  // Zero-initialised because ReleasePsk runs on it whether ReadPsk succeeded or not.
  PskData psk = {};
  om::actorx::ReadError error;
  std::vector<std::string> ignored;
  int status = -1;
  printed->clear();
  // Without a caller vector, warnings go to a local vector and are dropped.
  if (!ReadPsk(copy, size, &psk, &error, warnings ? warnings : &ignored)) {
    status = 1;
    *printed = error.failure == om::actorx::Failure::kParse
                   ? "PSK parse failed: " + std::to_string(error.code) + "\n"
                   : std::string("PSK load failed\n");
  }
  ReleasePsk(&psk);
  std::free(copy);
  return status;
}

// A file cut at a chunk boundary lacks the chunks after it: the first
// missing one gives its code, and a file that ends after the bones is a file
// without weights. Cut anywhere else, the load fails.
TEST(PskReader, EveryTruncatedFileFailsToLoad) {
  PskChunkOffsets at;
  // `at` receives the start offset of each chunk in the encoded file.
  Bytes file = PskFileBytes(HandWorkedModel(), &at);
  std::string printed;
  ASSERT_EQ(ReadStatus(file, file.size(), &printed), -1) << printed;
  // A cut exactly at a chunk's start leaves that chunk absent and gives its parse code; the weight
  // chunk maps to an empty string, meaning the file still parses. Any size not in this map,
  // including 0 and cuts inside the header, expects a load failure.
  const std::map<size_t, std::string> boundaries = {
      {at.chunk[kPskPointChunk], "PSK parse failed: 127\n"},    {at.chunk[kPskWedgeChunk], "PSK parse failed: 141\n"},
      {at.chunk[kPskFaceChunk], "PSK parse failed: 156\n"},     {at.chunk[kPskMaterialChunk], "PSK parse failed: 172\n"},
      {at.chunk[kPskBoneChunk], "PSK parse failed: 195\n"},     {at.chunk[kPskWeightChunk], ""},
  };
  for (size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    auto boundary = boundaries.find(size);
    const std::string expected = boundary != boundaries.end() ? boundary->second : "PSK load failed\n";
    // An empty expected message means ReadPsk returned true, so status is -1.
    ASSERT_EQ(ReadStatus(file, size, &printed), expected.empty() ? -1 : 1);
    ASSERT_EQ(printed, expected);
  }
}

TEST(PskReader, KeepsRecordFieldsAsStored) {
  Bytes file = PskFileBytes(HandWorkedModel());
  PskData psk = {};
  om::actorx::ReadError error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadPsk(file.data(), file.size(), &psk, &error, &warnings)) << error.why;
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(psk.pointCount, 4u);
  EXPECT_EQ(psk.wedgeCount, 5u);
  EXPECT_EQ(psk.faceCount, 3u);
  EXPECT_EQ(psk.materialCount, 3u);
  EXPECT_EQ(psk.boneCount, 4u);
  EXPECT_EQ(psk.weightCount, 7u);
  EXPECT_EQ(psk.wedges[4].pointIndex, 1);
  EXPECT_EQ(psk.wedges[4].u, 0.5f);
  EXPECT_EQ(psk.wedges[3].materialIndex, 1);
  EXPECT_EQ(psk.faces[1].wedgeIndex[0], 4);
  EXPECT_EQ(psk.faces[1].materialIndex, 1);
  EXPECT_STREQ(psk.materials[2].name, "Spare");
  EXPECT_STREQ(psk.bones[2].name, "Hand");
  EXPECT_EQ(psk.bones[0].parentIndex, -1);
  // The reader keeps Hand's unnormalised w of 2; only the rotation conversion changes it.
  EXPECT_EQ(psk.bones[2].rotation[3], 2.0f);
  EXPECT_EQ(psk.bones[0].position[2], 30.0f);
  // weights[4] is the file's fifth record {0.5, 3, 2}, so the reader keeps file order.
  EXPECT_EQ(psk.weights[4].weight, 0.5f);
  EXPECT_EQ(psk.weights[4].pointIndex, 3u);
  EXPECT_EQ(psk.weights[4].boneIndex, 2u);
  ReleasePsk(&psk);
}

// The blanks exporters pad names with are not part of the names.
TEST(PskReader, TrimsTrailingBlanksFromMaterialAndBoneNames) {
  PskFile model = HandWorkedModel();
  model.materials[0] = "Skin" + std::string(27, ' ');
  model.materials[1] = "Metal plate\t ";
  model.bones[1].name = "Arm" + std::string(28, ' ');
  // A name made only of blanks trims to empty, while the leading blank of " Unused" is kept.
  model.bones[2].name = std::string(31, ' ');
  model.bones[3].name = " Unused";
  Bytes file = PskFileBytes(model);
  PskData psk = {};
  om::actorx::ReadError error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadPsk(file.data(), file.size(), &psk, &error, &warnings)) << error.why;
  EXPECT_STREQ(psk.materials[0].name, "Skin");
  EXPECT_STREQ(psk.materials[1].name, "Metal plate");
  EXPECT_STREQ(psk.materials[2].name, "Spare");
  EXPECT_STREQ(psk.bones[0].name, "Root");
  EXPECT_STREQ(psk.bones[1].name, "Arm");
  EXPECT_STREQ(psk.bones[2].name, "");
  EXPECT_STREQ(psk.bones[3].name, " Unused");
  ReleasePsk(&psk);
}

TEST(PskRotation, ConjugateWithNonNegativeW) {
  struct Case {
    float in[4];
    bool root;
    float out[4];
  };
  // Several expected outputs differ from another value only in the sign of a zero, which is why
  // the loop compares bits.
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f, 0.5f}, false, {-0.5f, -0.5f, -0.5f, 0.5f}},
      {{0.5f, 0.5f, 0.5f, -0.5f}, false, {0.5f, 0.5f, 0.5f, 0.5f}},
      {{0.5f, 0.5f, 0.5f, 0.5f}, true, {0.5f, -0.5f, 0.5f, 0.5f}},
      {{0, 0, 0, 2}, false, {-0.0f, -0.0f, -0.0f, 1}},
      {{0, 0, 0, -2}, false, {0, 0, 0, 1}},
      {{0, 0, 0, -2}, true, {-0.0f, 0, -0.0f, 1}},
      {{0, 1, 0, 0}, false, {0, 1, 0, -0.0f}},  // w = 0 stays on the side it was negated to
  };
  for (const Case& c : cases) {
    float out[4];
    ConvertPskBoneRotation(c.in, c.root, out);
    for (int k = 0; k < 4; ++k) {
      // BitsOf compares bit patterns, because float equality treats -0.0 and 0.0 as equal.
      EXPECT_EQ(BitsOf(out[k]), BitsOf(c.out[k]))
          << "in " << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3] << " component " << k;
    }
  }
}

// The pairwise search over earlier points, written out directly.
std::vector<uint32_t> ReferenceBlends(std::vector<PskWeight> weights, uint32_t pointCount) {
  // Sorts by point, then bone; the stable sort keeps equal point and bone pairs in file order.
  std::stable_sort(weights.begin(), weights.end(), [](const PskWeight& a, const PskWeight& b) {
    return a.pointIndex != b.pointIndex ? a.pointIndex < b.pointIndex : a.boneIndex < b.boneIndex;
  });
  std::vector<std::vector<PskWeight>> lists(pointCount);
  // Every pointIndex must be below pointCount, because lists is indexed by it.
  for (const PskWeight& w : weights) lists[w.pointIndex].push_back(w);
  std::vector<uint32_t> canonical(pointCount), blend(pointCount);
  uint32_t blends = 0;
  for (uint32_t i = 0; i < pointCount; ++i) {
    canonical[i] = i;
    // Compares each point with every earlier point in order and takes the first with the same
    // length and, position by position, the same bone and exactly equal weight.
    for (uint32_t n = 0; n < i; ++n) {
      bool same = lists[n].size() == lists[i].size();
      for (size_t k = 0; same && k < lists[i].size(); ++k) {
        same = lists[n][k].boneIndex == lists[i][k].boneIndex && lists[n][k].weight == lists[i][k].weight;
      }
      if (same) {
        canonical[i] = n;
        break;
      }
    }
    // New blends are numbered in order of first appearance: lists A, B, A give blends 0, 1, 0.
    // Points with no weights all match one another and share one blend.
    blend[i] = canonical[i] == i ? blends++ : blend[canonical[i]];
  }
  return blend;
}

TEST(PskBlends, HashingMatchesThePairwiseSearch) {
  // The fixed seed makes every run draw the same 200 rounds.
  std::mt19937 random(7);
  const float values[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Every fourth round crowds many weights onto a few points (long runs per point).
    bool crowded = round % 4 == 0;
    // Crowded rounds use 1 to 3 points and up to 99 weights; other rounds use 1 to 60 points and
    // fewer than three weights per point.
    uint32_t pointCount = 1 + random() % (crowded ? 3 : 60);
    uint32_t boneCount = 1 + random() % 5;
    uint32_t weightCount = random() % (crowded ? 100 : 3 * pointCount);
    std::vector<PskWeight> weights;
    for (uint32_t k = 0; k < weightCount; ++k) {
      weights.push_back({values[random() % 4], static_cast<uint32_t>(random() % pointCount),
                         static_cast<uint32_t>(random() % boneCount)});
    }
    // Rounds that drew no weights are skipped, so each checked round has at least one weight.
    if (weights.empty()) continue;

    PskData psk = {};
    psk.pointCount = pointCount;
    psk.boneCount = boneCount;
    psk.weightCount = weightCount;
    // The copied weights sit in a malloc'd array inside psk, and ReleasePsk at the end of the
    // round is the only release.
    psk.weights = static_cast<PskWeight*>(std::malloc(weightCount * sizeof(PskWeight)));
    std::copy(weights.begin(), weights.end(), psk.weights);
    uint32_t bindings = 0;
    // Returns the blend count, writes the binding count, and fills pointWeights and boneUse, which
    // are checked against the reference below.
    uint32_t blendCount = BuildWeightBlends(&psk, &bindings);

    std::vector<uint32_t> expected = ReferenceBlends(weights, pointCount);
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < pointCount; ++i) got.push_back(psk.pointWeights[i].blend);
    EXPECT_EQ(got, expected);
    // Blend numbers run densely from 0, so the count is the highest number plus one.
    EXPECT_EQ(blendCount, *std::max_element(expected.begin(), expected.end()) + 1);

    uint32_t used = 0;
    // Bones that any weight references get bindings numbered in bone order: if bones 0 and 3 of 4
    // are referenced, they get bindings 0 and 1, and bindings becomes 2.
    for (uint32_t b = 0; b < boneCount; ++b) {
      bool referenced = std::any_of(weights.begin(), weights.end(), [&](const PskWeight& w) { return w.boneIndex == b; });
      EXPECT_EQ(psk.boneUse[b].used != 0, referenced);
      if (referenced) {
        EXPECT_EQ(psk.boneUse[b].binding, used++);
      }
    }
    EXPECT_EQ(bindings, used);
    ReleasePsk(&psk);
  }
}

}  // namespace
