// omrf2dpm as a process: every row of the failure table, the refusals added
// for models the writer cannot write, and the files each run leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "model_spec.h"
#include "process.h"

namespace ORVA {
namespace {

using testing::ModelSpec;

const char kQhOpening[] = "/* omrf2dpm-generated header file for out */\r\n\r\n#ifndef out_H\r\n#define out_H\r\n\r\n";
const char kQcOpening[] = "/* omrf2dpm-generated qc file for out */\r\n\r\n";

class Omrf2dpmRun : public ::testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {BuiltProgram("omrf2dpm")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, dir_.path());
  }
  void Write(const std::string& name, const testing::Bytes& bytes) {
    ASSERT_TRUE(WriteFileBytes(dir_.File(name), Bytes(bytes.begin(), bytes.end())));
  }
  std::string Text(const std::string& name) {
    Bytes bytes;
    if (!ReadFileBytes(dir_.File(name), &bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }
  size_t EntryCount() {
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(dir_.path()); it != std::filesystem::directory_iterator(); ++it)
      ++count;
    return count;
  }
  ScratchDir dir_;
};

TEST_F(Omrf2dpmRun, WrongArgumentCountPrintsUsageAndCreatesNothing) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"in.omdl"}, {"a", "b", "c"}}) {
    const ProcessResult result = Run(arguments);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Syntax: omrf2dpm <input.omdl> <output.dpm>");
  }
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(Omrf2dpmRun, InputAndOutputsThatCannotBeOpened) {
  ProcessResult result = Run({"missing.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "Could not open missing.omdl for input\n");
  EXPECT_EQ(EntryCount(), 0u);

  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  std::filesystem::create_directory(dir_.File("blocked"));
  result = Run({"in.omdl", "blocked"});
  EXPECT_EQ(result.output, "Could not open blocked for output\n");
  EXPECT_EQ(result.status, 255);

  std::filesystem::create_directory(dir_.File("out.qc"));
  result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.output, "Could not open out.qc for output\n");
  EXPECT_EQ(Text("out.dpm"), "");
  std::filesystem::remove(dir_.File("out.qc"));

  std::filesystem::create_directory(dir_.File("out.qh"));
  result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.output, "Could not open out.qh for output\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(Text("out.dpm"), "");
  EXPECT_EQ(Text("out.qc"), "");
}

// Load failures leave an empty DPM file and side files with their opening text only.
TEST_F(Omrf2dpmRun, LoadFailuresAndUnwritableModels) {
  ModelSpec noDeform = testing::TwoBoneModel();
  noDeform.withDeform = false;
  ModelSpec badRate = testing::TwoBoneModel();
  badRate.animations[0].rate = 0.0f;
  ModelSpec noTexture = testing::TwoBoneModel();
  noTexture.meshes.push_back(noTexture.meshes[0]);
  noTexture.meshes[1].textures.clear();
  ModelSpec noCoordinates = testing::TwoBoneModel();
  noCoordinates.meshes[0].textures[0].coordinates.reset();
  ModelSpec noNormals = testing::TwoBoneModel();
  noNormals.meshes[0].normals.reset();
  ModelSpec unmatched = testing::TwoBoneModel();
  unmatched.bindings[0] = std::string("wing");
  ModelSpec unusedUnmatched = testing::TwoBoneModel();
  unusedUnmatched.bindings.push_back(std::string("wing"));  // no weight uses it

  const struct {
    const char* what;
    testing::Bytes input;
    const char* message;
  } cases[] = {
      {"empty input", {}, "Could not load skeleton from input file"},
      {"not a container", {'h', 'e', 'l', 'l', 'o'}, "Could not load skeleton from input file"},
      {"points without skinning", testing::BuildContainer(noDeform), "Could not load mesh group from input file"},
      {"frame rate 0", testing::BuildContainer(badRate), "Could not load animations from animation pack"},
      {"mesh without texture", testing::BuildContainer(noTexture), "Mesh 1 has no texture\n"},
      {"texture without coordinates", testing::BuildContainer(noCoordinates), "Mesh 0 has no texture coordinates\n"},
      {"mesh without normals", testing::BuildContainer(noNormals), "Mesh 0 has no normals\n"},
      {"binding without bone", testing::BuildContainer(unmatched), "Bone binding wing matches no bone of the skeleton\n"},
  };
  for (const auto& c : cases) {
    Write("in.omdl", c.input);
    const ProcessResult result = Run({"in.omdl", "out.dpm"});
    EXPECT_EQ(result.status, 255) << c.what;
    EXPECT_EQ(result.output, c.message) << c.what;
    EXPECT_EQ(Text("out.dpm"), "") << c.what;
    EXPECT_EQ(Text("out.qh"), kQhOpening) << c.what;
    EXPECT_EQ(Text("out.qc"), kQcOpening) << c.what;
  }

  // A binding that no weight uses may name no bone.
  Write("in.omdl", testing::BuildContainer(unusedUnmatched));
  EXPECT_EQ(Run({"in.omdl", "out.dpm"}).status, 0);
}

TEST_F(Omrf2dpmRun, SuccessWritesAllThreeFiles) {
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  const ProcessResult result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Text("out.dpm").size(), 920u);
  EXPECT_EQ(Text("out.qc"), std::string(kQcOpening) + "$frame out_MESH_0 \r\n$frame out_run_0 out_run_1\r\n");
  const std::string header = Text("out.qh");
  EXPECT_EQ(header.substr(0, sizeof kQhOpening - 1), kQhOpening);
  EXPECT_EQ(header.substr(header.size() - 10), "#endif\r\n\r\n");
}

// The input is found below idassets/; outputs with a directory part go there,
// while the side files are named after the leading run of the argument.
TEST_F(Omrf2dpmRun, InputFallbackAndOutputDirectories) {
  std::filesystem::create_directory(dir_.File("idassets"));
  Write("idassets/in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  const ProcessResult result = Run({"in.omdl", "models/player.dpm"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Text("models/player.dpm").size(), 920u);
  EXPECT_NE(Text("models.qh").find("#define models_run_1 2\r\n"), std::string::npos);
  EXPECT_NE(Text("models.qc"), "<missing>");
  EXPECT_FALSE(FileExists(dir_.File("idassets/models")));
}

// Truncating the input, or writing two outputs into one file, would destroy data.
TEST_F(Omrf2dpmRun, OutputsNamingTheInputOrEachOtherAreRefused) {
  const testing::Bytes container = testing::BuildContainer(testing::TwoBoneModel());
  Write("in.omdl", container);
  ProcessResult result = Run({"in.omdl", "in.omdl"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "Could not open in.omdl for output\n");
  EXPECT_EQ(Text("in.omdl").size(), container.size());

  Write("x.qc", container);
  result = Run({"x.qc", "x.dpm"});
  EXPECT_EQ(result.output, "Could not open x.qc for output\n");
  EXPECT_EQ(Text("x.qc").size(), container.size());

  result = Run({"in.omdl", "y.qc"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "Could not open y.qc for output\n");
}

TEST_F(Omrf2dpmRun, WriteFailuresAndOversizedModels) {
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  if (FileExists("/dev/full")) {
    ASSERT_EQ(symlink("/dev/full", dir_.File("full.dpm").c_str()), 0);
    ProcessResult result = Run({"in.omdl", "full.dpm"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Could not write full.dpm\n");
    ASSERT_EQ(symlink("/dev/full", dir_.File("side.qh").c_str()), 0);
    result = Run({"in.omdl", "side.dpm"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Could not write side.qh\n");
  }

  // 30 million frames (of no bone data) would pass what 32-bit offsets address.
  ModelSpec huge = testing::TwoBoneModel();
  huge.animations.push_back(testing::AnimationSpec{"long", 30000000, 30.0f, {}});
  Write("in.omdl", testing::BuildContainer(huge));
  ProcessResult result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "Could not write out.dpm\n");
  EXPECT_EQ(Text("out.dpm"), "");

  // A million frames fit in the file but not in the frame table: the library's
  // exception reaches the driver, which prints its message.
  huge.animations.back().frameCount = 1000000;
  Write("in.omdl", testing::BuildContainer(huge));
  result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "Internal memory buffer size limit exceeded\n");
}

}  // namespace
}  // namespace ORVA
