// Long vertex, triangle and weight sections are read on two cores. Whatever
// the text, the parse must give exactly what one core gives: the same model
// field by field when accepted, the same line and reason when refused.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "md5mesh_parser.h"

namespace {

// What one parse gave.
struct Outcome {
  bool accepted = false;
  Md5Error error;
  Md5MeshModel model;
};

Outcome Parse(const std::string& text, uint64_t minimumTokens) {
  Outcome outcome;
  Md5SectionSplit split;
  split.minimumTokens = minimumTokens;
  // An exactly sized copy, so AddressSanitizer sees any read past the end.
  const std::vector<char> bytes(text.begin(), text.end());
  outcome.accepted = ParseMd5Mesh(bytes.data(), static_cast<uint32_t>(bytes.size()), false, &outcome.model,
                                  &outcome.error, split);
  return outcome;
}

template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectSameOutcome(const Outcome& one, const Outcome& two, const std::string& what) {
  ASSERT_EQ(one.accepted, two.accepted) << what;
  EXPECT_EQ(one.error.line, two.error.line) << what;
  EXPECT_EQ(one.error.reason, two.error.reason) << what;
  if (!one.accepted) return;
  ASSERT_EQ(one.model.vertexCount, two.model.vertexCount) << what;
  ASSERT_EQ(one.model.triangleCount, two.model.triangleCount) << what;
  ASSERT_EQ(one.model.weightCount, two.model.weightCount) << what;
  for (uint32_t i = 0; i < one.model.vertexCount; ++i) {
    const Md5Vertex& a = one.model.vertices[i];
    const Md5Vertex& b = two.model.vertices[i];
    const bool same = SameBytes(a.u, b.u) && SameBytes(a.v, b.v) && a.firstWeight == b.firstWeight &&
                      a.weightCount == b.weightCount && a.mesh == b.mesh && a.textOffset == b.textOffset &&
                      SameBytes(a.normal, b.normal) && SameBytes(a.position, b.position);
    ASSERT_TRUE(same) << what << ": vertex " << i;
  }
  for (uint32_t t = 0; t < one.model.triangleCount; ++t) {
    ASSERT_TRUE(SameBytes(one.model.triangles[t].corner, two.model.triangles[t].corner)) << what << ": tri " << t;
  }
  for (uint32_t k = 0; k < one.model.weightCount; ++k) {
    const Md5Weight& a = one.model.weights[k];
    const Md5Weight& b = two.model.weights[k];
    ASSERT_TRUE(a.joint == b.joint && SameBytes(a.bias, b.bias) && SameBytes(a.position, b.position))
        << what << ": weight " << k;
  }
}

// Two meshes of `count` vertices, triangles and weights each; `weightLine`
// writes weight k of a mesh.
std::string Model(uint32_t count, std::string (*weightLine)(uint32_t k, uint32_t count)) {
  std::string text =
      "MD5Version 10\ncommandline \"\"\nnumJoints 2\nnumMeshes 2\njoints {\n"
      "\t\"root\" -1 ( 0 0 0 ) ( 0 0 0 )\n\t\"arm\" 0 ( 1 2 3 ) ( 0.5 0 0 )\n}\n";
  for (int mesh = 0; mesh < 2; ++mesh) {
    text += "mesh {\n\tshader \"skin\"\n\tnumverts " + std::to_string(count) + "\n";
    for (uint32_t i = 0; i < count; ++i) {
      text += "\tvert " + std::to_string(i) + " ( 0." + std::to_string(i % 97) + " " + std::to_string(i % 5) +
              ".25 ) " + std::to_string(i) + " 1\n";
    }
    text += "\tnumtris " + std::to_string(count) + "\n";
    for (uint32_t t = 0; t < count; ++t) {
      text += "\ttri " + std::to_string(t) + " " + std::to_string(t) + " " + std::to_string((t + 1) % count) + " " +
              std::to_string((t * 7) % count) + "\n";
    }
    text += "\tnumweights " + std::to_string(count) + "\n";
    for (uint32_t k = 0; k < count; ++k) text += weightLine(k, count);
    text += "\n}\n";
  }
  return text;
}

std::string PlainWeight(uint32_t k, uint32_t) {
  return "\tweight " + std::to_string(k) + " " + std::to_string(k % 2) + " 1 ( " + std::to_string(k) +
         ".5 -2 0.125 ) // weight " + std::to_string(k + 1) + "\n";
}

// Each weight's joint is the word "weight" (read as 0) at the start of a line,
// followed by a bias of k + 3, so every line looks like the start of weight
// k + 3: wherever the second thread starts, it starts at the wrong place.
std::string MisleadingWeight(uint32_t k, uint32_t) {
  return " weight " + std::to_string(k) + "\nweight " + std::to_string(k + 3) + " ( 1 2 3 )";
}

// Weight 3/4 of the way through names a joint that does not exist.
std::string LateBadWeight(uint32_t k, uint32_t count) {
  return k == count * 3 / 4 ? "\tweight " + std::to_string(k) + " 9 1 ( 0 0 0 )\n" : PlainWeight(k, count);
}

// Weight 1/4 of the way through has the wrong index, and a later one a bad joint.
std::string EarlyAndLateBadWeights(uint32_t k, uint32_t count) {
  if (k == count / 4) return "\tweight 0 0 1 ( 0 0 0 )\n";
  return LateBadWeight(k, count);
}

// The text ends in the middle of the second half of the last weights.
std::string CutText(uint32_t count) {
  std::string text = Model(count, PlainWeight);
  return text.substr(0, text.size() - 40 * count / 3);
}

TEST(Md5MeshSections, TwoCoresReadWhatOneCoreReads) {
  const uint64_t disabled = std::numeric_limits<uint64_t>::max();
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain entries", Model(1000, PlainWeight)},
      {"few entries", Model(5, PlainWeight)},
      {"every line looks like an entry start", Model(700, MisleadingWeight)},
      {"a refused entry in the second half", Model(900, LateBadWeight)},
      {"refused entries in both halves", Model(900, EarlyAndLateBadWeights)},
      {"the text ends in the second half", CutText(800)},
  };
  for (const Case& c : cases) {
    const Outcome oneCore = Parse(c.text, disabled);
    const Outcome twoCores = Parse(c.text, 1);
    ExpectSameOutcome(oneCore, twoCores, c.name);
  }
  // The cases mean what they say.
  EXPECT_TRUE(Parse(cases[0].text, disabled).accepted);
  EXPECT_TRUE(Parse(cases[2].text, disabled).accepted);
  EXPECT_EQ(Parse(cases[3].text, disabled).error.reason, "weight 675: joint 9 is not below numJoints 2");
  EXPECT_EQ(Parse(cases[4].text, disabled).error.reason, "expected weight index 225, found 0");
}

}  // namespace
