// omdump on DPM models written by the shared whole-model writer: the text
// and JSON reports against values worked out by hand, the abbreviated and
// full frame lists, each engine check provoked by one small change, and
// files that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dpm_model_writer.h"
#include "files.h"
#include "process.h"

namespace {

namespace dpm = om::dpm;

// Lets an influence list be written inline as (weight, bone) pairs, one entry per influence.
dpm::Influence Weighted(float weight, uint32_t bone) {
  dpm::Influence influence;
  influence.weight = weight;
  influence.bone = bone;
  return influence;
}

// Bones "root" and "tip" (below root), a mesh "skin" of three vertices with
// 1, 2 and 1 influences and one triangle, frames ref1_0 and lift_0. File
// size: 80 + 2 * 40 + (3 * 4 + 4 * 32) + 24 + 12 + 4 + 2 * 96 + 2 * 68 + 56 = 724.
dpm::Model SmallModel() {
  dpm::Model model;
  // Only the z extents and the two radii are set. The report expects every other bound component
  // to read 0, which gives "(0, 0, -1) to (0, 0, 2.5)".
  model.header.bounds.mins[2] = -1.0f;
  model.header.bounds.maxs[2] = 2.5f;
  model.header.bounds.yawRadius = 0.5f;
  model.header.bounds.allRadius = 2.5f;
  // Parent -1 marks a bone with no parent and is printed as "-". Because tip's parent is 0, the
  // report lists root with children 1.
  model.bones = {dpm::BoneRecord{"root", -1, 0}, dpm::BoneRecord{"tip", 0, 0}};
  dpm::Mesh mesh;
  mesh.entry.shader = "skin";
  // Weights grouped by vertex: 1.0 for vertex 0, then 0.25 + 0.75 for vertex 1, then 1.0 for
  // vertex 2. Every sum is therefore exactly 1, and the report shows "weight sums 1 to 1".
  mesh.influences = {Weighted(1.0f, 0), Weighted(0.25f, 0), Weighted(0.75f, 1), Weighted(1.0f, 1)};
  // Vertex v owns influences firstInfluence[v] up to firstInfluence[v + 1]. Here [0,1), [1,3) and
  // [3,4) give counts 1, 2 and 1, which the report prints as "1 x2, 2 x1".
  mesh.firstInfluence = {0, 1, 3, 4};
  // Six values, two for each of the three vertices.
  mesh.textureCoordinates.assign(6, 0.0f);
  // One triangle whose indices all lie below the vertex count 3, so no index warning fires.
  mesh.indices = {1, 0, 2};
  // One group id per triangle. A test that adds triangles must also add group ids to match.
  mesh.groupIds = {0};
  model.meshes.push_back(mesh);
  // Both frames share the same bounds, max z 2 and all radius 2, so their report lines differ only
  // in index and name.
  for (const char* name : {"ref1_0", "lift_0"}) {
    dpm::Frame frame;
    frame.entry.name = name;
    frame.entry.bounds.maxs[2] = 2.0f;
    frame.entry.bounds.allRadius = 2.0f;
    // One pose per bone. The base model reports no warnings, so these default poses pass the
    // all-zero matrix check.
    frame.poses.resize(2);
    model.frames.push_back(frame);
  }
  return model;
}

// Each call rewrites model.dpm in dir, so tests can dump several variants one after another. The
// options go before the file name. EXPECT rather than ASSERT is used because gtest's ASSERT macros
// only work in functions that return void.
ProcessResult Dump(const ScratchDir& dir, const dpm::Model& model, std::vector<std::string> options = {}) {
  EXPECT_TRUE(WriteFileBytes(dir.File("model.dpm"), dpm::WriteModel(model)));
  std::vector<std::string> argv{BuiltProgram("omdump")};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("model.dpm");
  // Runs with dir as the working directory, so the relative name "model.dpm" resolves there and
  // appears as written in the report.
  return RunProgram(argv, dir.path());
}

TEST(OmdumpDpmTest, TextReport) {
  ScratchDir dir;
  const ProcessResult dump = Dump(dir, SmallModel());
  EXPECT_EQ(dump.status, 0);
  // The 724 in the first line is the hand-worked size above SmallModel. It is also the size the
  // header claims, so the reader accepts the file.
  EXPECT_EQ(dump.output,
            "DPM model \"model.dpm\", 724 bytes\n"
            "  type 2, bones 2, meshes 1, frames 2\n"
            "  bounds (0, 0, -1) to (0, 0, 2.5), yaw radius 0.5, all radius 2.5\n"
            "\n"
            "Bones: 2\n"
            "  0 \"root\" parent -, children 1\n"
            "  1 \"tip\" parent 0, children -\n"
            "\n"
            "Meshes: 1\n"
            "  0 texture \"skin\", vertices 3, triangles 1\n"
            "    influences per vertex 1 x2, 2 x1; weight sums 1 to 1\n"
            "\n"
            "Frames: 2\n"
            "  0 \"ref1_0\" bounds (0, 0, 0) to (0, 0, 2), yaw radius 0, all radius 2\n"
            "  1 \"lift_0\" bounds (0, 0, 0) to (0, 0, 2), yaw radius 0, all radius 2\n");
}

TEST(OmdumpDpmTest, JsonReport) {
  ScratchDir dir;
  const ProcessResult dump = Dump(dir, SmallModel(), {"--json"});
  EXPECT_EQ(dump.status, 0);
  // JSON keeps the raw parent -1 where the text shows "-", and it always ends with a warnings
  // array, empty for this model.
  EXPECT_EQ(dump.output,
            "{\n"
            "  \"file\": \"model.dpm\",\n"
            "  \"format\": \"dpm\",\n"
            "  \"fileSize\": 724,\n"
            "  \"type\": 2,\n"
            "  \"boneCount\": 2,\n"
            "  \"meshCount\": 1,\n"
            "  \"frameCount\": 2,\n"
            "  \"bounds\": {\"mins\": [0, 0, -1], \"maxs\": [0, 0, 2.5], \"yawRadius\": 0.5, \"allRadius\": 2.5},\n"
            "  \"bones\": [\n"
            "    {\"index\": 0, \"name\": \"root\", \"parent\": -1, \"children\": [1]},\n"
            "    {\"index\": 1, \"name\": \"tip\", \"parent\": 0, \"children\": []}\n"
            "  ],\n"
            "  \"meshes\": [\n"
            "    {\"index\": 0, \"texture\": \"skin\", \"vertices\": 3, \"triangles\": 1, \"influencesPerVertex\": "
            "[{\"influences\": 1, \"vertices\": 2}, {\"influences\": 2, \"vertices\": 1}], "
            "\"weightSum\": {\"min\": 1, \"max\": 1}}\n"
            "  ],\n"
            "  \"frames\": [\n"
            "    {\"index\": 0, \"name\": \"ref1_0\", \"mins\": [0, 0, 0], \"maxs\": [0, 0, 2], \"yawRadius\": 0, "
            "\"allRadius\": 2},\n"
            "    {\"index\": 1, \"name\": \"lift_0\", \"mins\": [0, 0, 0], \"maxs\": [0, 0, 2], \"yawRadius\": 0, "
            "\"allRadius\": 2}\n"
            "  ],\n"
            "  \"warnings\": []\n"
            "}\n");
}

// 14 frames: the text shows frames 0 to 7, a line for the 4 left out, and
// frames 12 and 13; --all shows every one.
TEST(OmdumpDpmTest, LongFrameListsAreAbbreviated) {
  // The frame count is taken past the abbreviation limit: the text keeps frames 0 to 7 and 12 to
  // 13 and elides the rest.
  ScratchDir dir;
  dpm::Model model = SmallModel();
  // Each appended frame copies lift_0. Its name is taken from the size after the push, so the
  // sizes 3 through 14 give lift_1 through lift_12, and frame f is named lift_(f - 1).
  while (model.frames.size() < 14) {
    model.frames.push_back(model.frames[1]);
    model.frames.back().entry.name = "lift_" + std::to_string(model.frames.size() - 2);
  }
  const ProcessResult shortForm = Dump(dir, model);
  EXPECT_EQ(shortForm.status, 0);
  // Frame 7 (lift_6) is the last frame shown at the front. Frames 8 to 11 are elided, which makes
  // "4 more". Frame 12 (lift_11) resumes the list.
  EXPECT_NE(shortForm.output.find("  7 \"lift_6\" bounds (0, 0, 0) to (0, 0, 2), yaw radius 0, all radius 2\n"
                                  "  ... 4 more frames (--all shows every frame)\n"
                                  "  12 \"lift_11\" bounds"),
            std::string::npos)
      << shortForm.output;
  // lift_7 is frame 8, the first elided frame, so its name must not appear anywhere in the short
  // form.
  EXPECT_EQ(shortForm.output.find("\"lift_7\""), std::string::npos);
  const ProcessResult all = Dump(dir, model, {"--all"});
  // With --all, every frame from 1 to 13 must appear with its name lift_(f - 1), and no elision
  // line may remain.
  for (int f = 1; f < 14; ++f)
    EXPECT_NE(all.output.find("  " + std::to_string(f) + " \"lift_" + std::to_string(f - 1) + "\" bounds"),
              std::string::npos)
        << f;
  EXPECT_EQ(all.output.find("more frames"), std::string::npos);
}

// Each engine check, provoked by one change: a warning line, exit status 0.
TEST(OmdumpDpmTest, EngineChecksAreWarnings) {
  // The lambdas capture nothing, so they convert to plain function pointers. Each change breaks
  // exactly one rule of the otherwise clean SmallModel.
  struct Case {
    void (*change)(dpm::Model*);
    std::string warning;
  } cases[] = {
      {[](dpm::Model* m) { m->bones[0].parent = 1; }, "bone 0 \"root\": parent 1 is not below the bone's index"},
      {[](dpm::Model* m) { m->meshes[0].indices[1] = 3; },
       "mesh 0 triangle 0: vertex index 3 is not below the vertex count 3"},
      {[](dpm::Model* m) { m->meshes[0].influences[0].bone = 2; },
       "mesh 0 vertex 0: bone 2 is not below the bone count 2"},
      {[](dpm::Model* m) { m->meshes[0].influences[1].weight = 0.5f; },
       "mesh 0 vertex 1: weights sum to 1.25, not 1"},
      {[](dpm::Model* m) { m->frames[1].poses[1] = dpm::BonePose{{{0}}}; },
       "frame 1 \"lift_0\": bone 1 has an all-zero matrix"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // A fresh model for every case keeps the warnings from piling up, so exactly one warning is
    // expected each time.
    dpm::Model model = SmallModel();
    c.change(&model);
    const ProcessResult text = Dump(dir, model);
    EXPECT_EQ(text.status, 0) << c.warning;
    // The warning must close the text report, preceded by a blank line. The check compares the
    // tail of the output against that line.
    const std::string line = "\nWarning: " + c.warning + "\n";
    ASSERT_GE(text.output.size(), line.size());
    EXPECT_EQ(text.output.substr(text.output.size() - line.size()), line) << text.output;
    const ProcessResult json = Dump(dir, model, {"--json"});
    EXPECT_EQ(json.status, 0);
    std::string escaped;
    // Warning texts contain quoted names, so each '"' is escaped the way the JSON report writes
    // it. These warnings contain no backslashes or control bytes, so nothing else needs escaping.
    for (char ch : c.warning) escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    EXPECT_NE(json.output.find("  \"warnings\": [\n    \"" + escaped + "\"\n  ]\n}\n"), std::string::npos)
        << json.output;
  }
}

// More violations of a kind than are shown: the rest are counted.
TEST(OmdumpDpmTest, ManyViolationsAreCounted) {
  ScratchDir dir;
  dpm::Model model = SmallModel();
  // Five triangles with every index 9 make 15 bad indices. The expected text lists them as far as
  // triangle 3 and then counts the remaining 5 on one line.
  model.meshes[0].indices.assign(3 * 5, 9);
  // Group ids are resized to one per triangle so that only the index check fires.
  model.meshes[0].groupIds.assign(5, 0);
  const ProcessResult text = Dump(dir, model);
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.output.find("Warning: mesh 0 triangle 3: vertex index 9 is not below the vertex count 3\n"
                             "Warning: 5 more triangle indices not below the vertex count\n"),
            std::string::npos)
      << text.output;
}

// A model the reader refuses: the kind of file and its size, where reading
// stopped, then "Could not read" and the detail line (file, byte, reason).
TEST(OmdumpDpmTest, UnreadableModelsFail) {
  ScratchDir dir;
  // The unchanged bytes serve as the base for every broken variant, so each case differs by one
  // fault only.
  Bytes whole = dpm::WriteModel(SmallModel());
  Bytes type3 = whole;
  // Byte 19 lies in the type field that the reader reports at byte 16. Setting it to 3 makes the
  // type read as 3.
  type3[19] = 3;
  struct Case {
    const char* name;
    Bytes bytes;
    int64_t offset;
    const char* reason;
  } cases[] = {
      {"id_only.dpm", Bytes(whole.begin(), whole.begin() + 16), 0, "shorter than a DPM header (16 bytes)"},
      {"cut.dpm", Bytes(whole.begin(), whole.end() - 1), 20,
       "the header gives a file size of 724 bytes, the file has 723"},
      {"type3.dpm", type3, 16, "DPM type 3, only type 2 is read"},
  };
  // Each case is written under its own name, because the name appears in every line of the
  // expected output.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir.File(c.name), c.bytes));
    const std::string name = c.name;
    const std::string size = std::to_string(c.bytes.size());
    const std::string byte = std::to_string(c.offset);
    // The final message names the file, then repeats it on a detail line indented by seven spaces,
    // together with the byte and the reason.
    const std::string message =
        "omdump: Could not read " + name + "\n       " + name + ": byte " + byte + ": " + c.reason + "\n";
    const ProcessResult text = RunProgram({BuiltProgram("omdump"), c.name}, dir.path());
    EXPECT_EQ(text.status, 1) << c.name;
    // Before the message, the text report still prints the file kind and size and then a "Reading
    // stopped" line with the same byte and reason.
    EXPECT_EQ(text.output, "DPM model \"" + name + "\", " + size + " bytes\n\nReading stopped: byte " + byte + ": " +
                               c.reason + "\n" + message);
    const ProcessResult json = RunProgram({BuiltProgram("omdump"), "--json", c.name}, dir.path());
    EXPECT_EQ(json.status, 1) << c.name;
    // The JSON report for a DPM file has "record": null in "stopped"; the same message then
    // follows the closing brace.
    EXPECT_EQ(json.output, "{\n  \"file\": \"" + name + "\",\n  \"format\": \"dpm\",\n  \"fileSize\": " + size +
                               ",\n  \"stopped\": {\"message\": \"Could not read " + name + "\", \"offset\": " + byte +
                               ", \"record\": null, \"reason\": \"" + c.reason + "\"}\n}\n" + message);
  }
}

}  // namespace
