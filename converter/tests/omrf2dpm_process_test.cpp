// omrf2dpm as a process: the command line, every refusal with its exact
// message lines, and the files each run leaves behind - all three outputs
// after a success, none (and nothing changed) after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "container_reader.h"
#include "files.h"
#include "model_spec.h"
#include "process.h"

namespace ORVA {
namespace {

using testing::ModelSpec;

// The side files of the two-bone model for base name `b`.
std::string TwoBoneHeader(const std::string& b) {
  return "/* omrf2dpm-generated header file for " + b + " */\r\n\r\n#ifndef " + b + "_H\r\n#define " + b +
         "_H\r\n\r\n#define " + b + "_MESH_0 0\r\n#define " + b + "_MESH_START 0\r\n#define " + b +
         "_MESH_END 1\r\n#define " + b + "_MESH_LENGTH 1\r\n\r\n#define " + b + "_run_0 1\r\n#define " + b +
         "_run_1 2\r\n#define " + b + "_run_START 1\r\n#define " + b + "_run_END 3\r\n#define " + b +
         "_run_LENGTH 2\r\n\r\n#endif\r\n\r\n";
}
std::string TwoBoneQc(const std::string& b) {
  return "/* omrf2dpm-generated qc file for " + b + " */\r\n\r\n$frame " + b + "_MESH_0 \r\n$frame " + b + "_run_0 " +
         b + "_run_1\r\n";
}
constexpr size_t kTwoBoneDpmSize = 920;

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
  // Every file and folder below the scratch folder, temporary files included.
  std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
      names.insert(entry.path().lexically_relative(dir_.path()).string());
    return names;
  }
  ScratchDir dir_;
};

// The command line: options, usage errors and what each leaves behind (nothing).
TEST_F(Omrf2dpmRun, CommandLine) {
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  const std::string syntax = "Syntax: omrf2dpm <input.omdl> <output.dpm>\n";
  const std::string hint = "Usage: omrf2dpm [options] <input.omdl> <output.dpm> (omrf2dpm --help for more)\n";
  const std::string threadsNeeded = "Option --threads needs a number from 1 to 1024\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output;  // standard output and standard error together
  } cases[] = {
      {{}, 255, syntax},
      {{"in.omdl"}, 255, syntax},
      {{"a", "b", "c"}, 255, syntax},
      {{"--version"}, 0, "omrf2dpm 1.0\n"},
      {{"in.omdl", "out.dpm", "--version"}, 0, "omrf2dpm 1.0\n"},
      {{"--bogus", "in.omdl", "out.dpm"}, 255, "Unknown option --bogus\n" + hint},
      {{"in.omdl", "-x.dpm"}, 255, "Unknown option -x.dpm\n" + hint},
      {{"in.omdl", "-"}, 255, "Unknown option -\n" + hint},
      // --threads takes a number from 1 to 1024, as the next argument or after '='.
      {{"--threads", "0", "in.omdl", "out.dpm"}, 255, threadsNeeded + "       found '0'\n" + hint},
      {{"--threads=1025", "in.omdl", "out.dpm"}, 255, threadsNeeded + "       found '1025'\n" + hint},
      {{"in.omdl", "--threads", "two", "out.dpm"}, 255, threadsNeeded + "       found 'two'\n" + hint},
      {{"in.omdl", "out.dpm", "--threads=-1"}, 255, threadsNeeded + "       found '-1'\n" + hint},
      {{"in.omdl", "out.dpm", "--threads"}, 255, threadsNeeded + "       found the end of the arguments\n" + hint},
      {{"in.omdl", "out.dpm", "--model"}, 255,
       "Option --model needs a model name\n       found the end of the arguments\n" + hint},
      // A name that starts with '-' is an option, never a file: help, and no
      // files named --help, --help.qc, --help.qh.
      {{"in.omdl", "--help"}, 0, ""},
      {{"-h"}, 0, ""},
  };
  for (const auto& c : cases) {
    const ProcessResult result = Run(c.arguments);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << what;
    if (c.output.empty()) {
      EXPECT_EQ(result.output.rfind("Usage: omrf2dpm [options] <input.omdl> <output.dpm>\n", 0), 0u) << what;
      EXPECT_NE(result.output.find("--verbose"), std::string::npos) << what;
      EXPECT_NE(result.output.find("--model NAME"), std::string::npos) << what;
      EXPECT_NE(result.output.find("Example:\n  omrf2dpm "), std::string::npos) << what;
    } else {
      EXPECT_EQ(result.output, c.output) << what;
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"in.omdl"}) << what;
  }
}

// Inputs that cannot be read and outputs that cannot be made: the message,
// the system's reason on the next line (naming the folder when a folder
// cannot be made), and no file or folder left behind. An output that is the
// input, however its name is spelt, is refused.
TEST_F(Omrf2dpmRun, InputsAndOutputsThatCannotBeOpened) {
  const testing::Bytes container = testing::BuildContainer(testing::TwoBoneModel());
  Write("in.omdl", container);
  std::filesystem::create_directory(dir_.File("folder"));
  std::filesystem::create_directory(dir_.File("out.qc"));
  ASSERT_EQ(link(dir_.File("in.omdl").c_str(), dir_.File("hard.qh").c_str()), 0);
  ASSERT_EQ(symlink("in.omdl", dir_.File("soft.qc").c_str()), 0);
  const std::set<std::string> before = Listing();
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      // A relative name that is not there: where it was looked for.
      {{"missing.omdl", "x.dpm"},
       "Could not open missing.omdl for input\n       No such file or directory\n       relative paths are read from " +
           std::filesystem::canonical(dir_.path()).string() + ", then from its idassets folder\n"},
      {{"folder", "x.dpm"}, "Could not open folder for input\n       Is a directory\n"},
      {{"in.omdl", "folder"}, "Could not open folder for output\n       Is a directory\n"},
      {{"in.omdl", "folder/"}, "Could not open folder/ for output\n       not a file name\n"},
      {{"in.omdl", "out.dpm"}, "Could not open out.qc for output\n       Is a directory\n"},
      // A folder that cannot be made: its name and the system's reason; the
      // folders made before it are taken away again.
      {{"in.omdl", "in.omdl/x.dpm"},
       "Could not open in.omdl/x.dpm for output\n       could not create the folder in.omdl: Not a directory\n"},
      {{"in.omdl", "made/../in.omdl/sub/x.dpm"},
       "Could not open made/../in.omdl/sub/x.dpm for output\n"
       "       could not create the folder made/../in.omdl: Not a directory\n"},
      // Replacing the input would destroy the model being converted, under any
      // spelling or link; two outputs of one name would overwrite each other.
      {{"in.omdl", "in.omdl"}, "Could not open in.omdl for output\n       it is the input file\n"},
      {{"in.omdl", "./folder/../in.omdl"}, "Could not open ./folder/../in.omdl for output\n       it is the input file\n"},
      {{"in.omdl", "hard.dpm"}, "Could not open hard.qh for output\n       it is the input file\n"},
      {{"in.omdl", "soft.dpm"}, "Could not open soft.qc for output\n       it is the input file\n"},
      {{"in.omdl", "y.qc"}, "Could not open y.qc for output\n       it is also the output y.qc\n"},
      {{"in.omdl", "new/sub/y.qh"}, "Could not open new/sub/y.qh for output\n       it is also the output new/sub/y.qh\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = Run(c.arguments);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, 255) << what;
    EXPECT_EQ(result.output, c.output) << what;
    EXPECT_EQ(Listing(), before) << what;
  }
  EXPECT_EQ(Text("in.omdl").size(), container.size());

  // The input itself named x.qc: its side file would replace it.
  std::filesystem::remove(dir_.File("out.qc"));
  Write("x.qc", container);
  const ProcessResult result = Run({"x.qc", "x.dpm"});
  EXPECT_EQ(result.output, "Could not open x.qc for output\n       it is the input file\n");
  EXPECT_EQ(Text("x.qc").size(), container.size());
}

// Folders an unprivileged user may not write: the folder that refused and
// the system's reason. Permissions do not stop root, so as root there is
// nothing to see.
TEST_F(Omrf2dpmRun, FoldersThatMayNotBeWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which may write into a read-only folder";
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  ASSERT_EQ(mkdir(dir_.File("locked").c_str(), 0555), 0);
  const struct {
    const char* output;
    const char* message;
  } cases[] = {
      {"locked/sub/p.dpm",
       "Could not open locked/sub/p.dpm for output\n       could not create the folder locked/sub: Permission denied\n"},
      {"locked/p.dpm",
       "Could not open locked/p.dpm for output\n       could not create a file in the folder locked: Permission denied\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = Run({"in.omdl", c.output});
    EXPECT_EQ(result.status, 255) << c.output;
    EXPECT_EQ(result.output, c.message) << c.output;
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.omdl", "locked"})) << c.output;
  }
  chmod(dir_.File("locked").c_str(), 0755);
}

// Load failures and models the writer cannot write: the message (now ending
// in a line feed), the loader's reason where it gave one, and no outputs -
// earlier good outputs stay byte for byte as they were.
// Byte offset of the data of the first top-level record of that type, found
// with the tests' own container reader.
uint32_t DataOffset(const testing::Bytes& container, const std::string& type) {
  ContainerView view;
  std::string error;
  EXPECT_TRUE(ReadContainer(Bytes(container.begin(), container.end()), &view, &error)) << error;
  const ContainerRecord* record = FirstOfType(view.resources, type);
  EXPECT_NE(record, nullptr) << type;
  return record ? record->position + 12 : 0;
}

TEST_F(Omrf2dpmRun, FailedConversionsLeaveNothingAndKeepEarlierOutputs) {
  ModelSpec noDeform = testing::TwoBoneModel();
  noDeform.withDeform = false;
  ModelSpec badRate = testing::TwoBoneModel();
  badRate.animations[0].rate = 0.0f;
  ModelSpec badParent = testing::TwoBoneModel();
  badParent.bones[0].parentField = 1;
  ModelSpec noTexture = testing::TwoBoneModel();
  noTexture.meshes.push_back(noTexture.meshes[0]);
  noTexture.meshes[1].textures.clear();
  ModelSpec noCoordinates = testing::TwoBoneModel();
  noCoordinates.meshes[0].textures[0].coordinates.reset();
  ModelSpec noNormals = testing::TwoBoneModel();
  noNormals.meshes[0].normals.reset();
  ModelSpec unmatched = testing::TwoBoneModel();
  unmatched.bindings[0] = std::string("wing");

  // The parent field follows the bone count; the frame rate follows the
  // skeleton name, the frame count and the track count.
  const testing::Bytes badParentInput = testing::BuildContainer(badParent);
  const testing::Bytes noDeformInput = testing::BuildContainer(noDeform);
  const testing::Bytes badRateInput = testing::BuildContainer(badRate);
  const std::string parentAt = std::to_string(DataOffset(badParentInput, "AX3Skeleton") + 4);
  const std::string pointsAt = std::to_string(DataOffset(noDeformInput, "3DPoints"));
  const std::string rateAt = std::to_string(DataOffset(badRateInput, "AX3FrameAnimation") + 12);
  const struct {
    const char* what;
    testing::Bytes input;
    std::string output;
  } cases[] = {
      {"empty input", {},
       "Could not load skeleton from input file\n"
       "       in.omdl: byte 0: reading 8 bytes runs past the end of the file (0 bytes), 0 remain\n"},
      {"not a container", {'h', 'e', 'l', 'l', 'o'},
       "Could not load skeleton from input file\n"
       "       in.omdl: byte 0: reading 8 bytes runs past the end of the file (5 bytes), 5 remain\n"},
      {"parent field pointing at itself", badParentInput,
       "Could not load skeleton from input file\n       in.omdl: byte " + parentAt +
           ": AX3Skeleton two: bone 0: parent field 1 must be 0: the first bone has no earlier one\n"},
      {"points without skinning", noDeformInput,
       "Could not load mesh group from input file\n       in.omdl: byte " + pointsAt +
           ": 3DPoints two: the points have no AX3SkeletalDeform child, so no vertex has a blend\n"},
      {"frame rate 0", badRateInput,
       "Could not load animations from animation pack\n       in.omdl: byte " + rateAt +
           ": AX3FrameAnimation run: frame rate 0 is not a positive number\n"},
      {"mesh without texture", testing::BuildContainer(noTexture), "Mesh 1 has no texture\n"},
      {"texture without coordinates", testing::BuildContainer(noCoordinates), "Mesh 0 has no texture coordinates\n"},
      {"mesh without normals", testing::BuildContainer(noNormals), "Mesh 0 has no normals\n"},
      {"binding without bone", testing::BuildContainer(unmatched), "Bone binding wing matches no bone of the skeleton\n"},
  };

  // No earlier outputs: nothing at all afterwards.
  for (const auto& c : cases) {
    Write("in.omdl", c.input);
    const ProcessResult result = Run({"in.omdl", "models/out.dpm"});
    EXPECT_EQ(result.status, 255) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(Listing(), std::set<std::string>{"in.omdl"}) << c.what;
  }

  // Good outputs from an earlier run stay byte-identical, with no temporary file beside them.
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  ASSERT_EQ(Run({"in.omdl", "out.dpm"}).status, 0);
  const std::string dpm = Text("out.dpm"), qc = Text("out.qc"), header = Text("out.qh");
  ASSERT_EQ(dpm.size(), kTwoBoneDpmSize);
  EXPECT_EQ(qc, TwoBoneQc("out"));
  EXPECT_EQ(header, TwoBoneHeader("out"));
  for (const auto& c : cases) {
    Write("in.omdl", c.input);
    EXPECT_EQ(Run({"in.omdl", "out.dpm"}).status, 255) << c.what;
    EXPECT_EQ(Text("out.dpm"), dpm) << c.what;
    EXPECT_EQ(Text("out.qc"), qc) << c.what;
    EXPECT_EQ(Text("out.qh"), header) << c.what;
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.omdl", "out.dpm", "out.qc", "out.qh"})) << c.what;
  }
}

// Write failures (a full device) and models too large for the format: no
// output is renamed into place unless every one was written.
TEST_F(Omrf2dpmRun, WriteFailuresAndOversizedModels) {
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  if (FileExists("/dev/full")) {
    ASSERT_EQ(symlink("/dev/full", dir_.File("full.dpm").c_str()), 0);
    ProcessResult result = Run({"in.omdl", "full.dpm"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Could not write full.dpm\n       No space left on device\n");
    ASSERT_EQ(symlink("/dev/full", dir_.File("side.qh").c_str()), 0);
    result = Run({"in.omdl", "side.dpm"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Could not write side.qh\n       No space left on device\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.omdl", "full.dpm", "side.qh"}));
  }

  // 30 million frames (of no bone data) would pass what 32-bit offsets address.
  ModelSpec huge = testing::TwoBoneModel();
  huge.animations.push_back(testing::AnimationSpec{"long", 30000000, 30.0f, {}});
  Write("in.omdl", testing::BuildContainer(huge));
  ProcessResult result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output,
            "Could not write out.dpm\n       the model is too large for a DPM file (more than 4 GiB)\n");
  EXPECT_FALSE(FileExists(dir_.File("out.dpm")));

  // A million frames fit in the file but not in the frame table: the library's
  // exception reaches the driver, which prints its message.
  huge.animations.back().frameCount = 1000000;
  Write("in.omdl", testing::BuildContainer(huge));
  result = Run({"in.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "Internal memory buffer size limit exceeded\n");
  EXPECT_FALSE(FileExists(dir_.File("out.dpm")));
}

// Where the files go: absolute paths as given, the idassets/ fallback for a
// relative input, side files beside the DPM named after its file name without
// its last extension, so models converted into one folder keep their own side
// files whatever characters their names hold; the symbols are cleaned.
TEST_F(Omrf2dpmRun, WhereTheOutputsGo) {
  std::filesystem::create_directory(dir_.File("idassets"));
  Write("idassets/hero.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  Write("villain.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  const struct {
    std::vector<std::string> arguments;
    const char* dpm;
    const char* sideFiles;  // the side files' path without .qh / .qc
    const char* symbol;     // the prefix of every symbol in them
  } cases[] = {
      {{"hero.omdl", "models/hero.dpm"}, "models/hero.dpm", "models/hero", "hero"},
      {{"villain.omdl", "models/villain.dpm"}, "models/villain.dpm", "models/villain", "villain"},
      {{dir_.File("villain.omdl"), dir_.File("abs/out/v.dpm")}, "abs/out/v.dpm", "abs/out/v", "v"},
      {{"hero.omdl", "plain.dpm"}, "plain.dpm", "plain", "plain"},
      {{"hero.omdl", "models/hero-red.dpm"}, "models/hero-red.dpm", "models/hero-red", "hero_red"},
      {{"hero.omdl", "models/hero-blue.dpm"}, "models/hero-blue.dpm", "models/hero-blue", "hero_blue"},
      {{"hero.omdl", "models/hero.v2.dpm"}, "models/hero.v2.dpm", "models/hero.v2", "hero_v2"},
      {{"hero.omdl", "models/Hero Red.dpm"}, "models/Hero Red.dpm", "models/Hero Red", "Hero_Red"},
      {{"hero.omdl", "models/.dpm"}, "models/.dpm", "models/.dpm", "_dpm"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = Run(c.arguments);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, 0) << what << result.output;
    EXPECT_EQ(result.output, "") << what;
    const std::string sideFiles = c.sideFiles;
    const std::string name = sideFiles.substr(sideFiles.rfind('/') == std::string::npos ? 0 : sideFiles.rfind('/') + 1);
    const std::string header = TwoBoneHeader(c.symbol);
    EXPECT_EQ(Text(c.dpm).size(), kTwoBoneDpmSize) << what;
    // The opening comment names the file name as it is, the rest uses the symbol.
    EXPECT_EQ(Text(sideFiles + ".qh"), "/* omrf2dpm-generated header file for " + name +
                                           header.substr(header.find(" */"))) << what;
    const std::string qc = TwoBoneQc(c.symbol);
    EXPECT_EQ(Text(sideFiles + ".qc"), "/* omrf2dpm-generated qc file for " + name + qc.substr(qc.find(" */")))
        << what;
  }
  EXPECT_EQ(Listing(),
            (std::set<std::string>{"idassets", "idassets/hero.omdl", "villain.omdl", "models", "models/hero.dpm",
                                   "models/hero.qc", "models/hero.qh", "models/villain.dpm", "models/villain.qc",
                                   "models/villain.qh", "abs", "abs/out", "abs/out/v.dpm", "abs/out/v.qc",
                                   "abs/out/v.qh", "plain.dpm", "plain.qc", "plain.qh", "models/hero-red.dpm",
                                   "models/hero-red.qc", "models/hero-red.qh", "models/hero-blue.dpm",
                                   "models/hero-blue.qc", "models/hero-blue.qh", "models/hero.v2.dpm",
                                   "models/hero.v2.qc", "models/hero.v2.qh", "models/Hero Red.dpm",
                                   "models/Hero Red.qc", "models/Hero Red.qh", "models/.dpm", "models/.dpm.qc",
                                   "models/.dpm.qh"}));
  // An absolute input is not looked for below idassets/.
  const ProcessResult result = Run({dir_.File("hero.omdl"), "x.dpm"});
  EXPECT_EQ(result.output, "Could not open " + dir_.File("hero.omdl") + " for input\n       No such file or directory\n");
}

// Containers that hold several models: "a" (one mesh, the animation "run"
// that belongs to no model) and "b" (two meshes, its own animation "wave").
// Without --model the run stops and names the models; with it, the model
// converts to the very DPM and side files that a container holding that
// model alone gives.
TEST_F(Omrf2dpmRun, ContainersOfSeveralModels) {
  ModelSpec a = testing::TwoBoneModel();
  a.modelName = "a";
  ModelSpec b = testing::TwoBoneModel();
  b.modelName = "b";
  b.meshes.push_back(b.meshes[0]);
  b.animations[0].name = "wave";
  b.animations[0].skeleton = "b";
  ModelSpec unnamed = a;
  unnamed.modelName = std::nullopt;
  const auto containerOf = [](const std::vector<ModelSpec>& models) {
    ContainerBuilder builder;
    for (const ModelSpec& model : models) testing::AddModel(builder, model);
    return builder.Build();
  };
  Write("ab.omdl", containerOf({a, b}));
  Write("unnamed_b.omdl", containerOf({unnamed, b}));
  Write("a.omdl", containerOf({a}));
  // Model b alone, with the animation of no model before its own, in container order.
  ModelSpec bAlone = b;
  bAlone.animations.insert(bAlone.animations.begin(), a.animations[0]);
  Write("b.omdl", containerOf({bAlone}));
  for (const char* alone : {"a", "b"})
    ASSERT_EQ(Run({std::string(alone) + ".omdl", std::string(alone) + "/out.dpm"}).status, 0) << alone;

  const std::string summaryA = "Bones: 2\nMeshes: 1\nVertices: 3\nTriangles: 1\nFrames: 3\n";
  const std::string summaryB = "Bones: 2\nMeshes: 2\nVertices: 6\nTriangles: 2\nFrames: 5\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string summary;  // the first lines of the output
    const char* sameAs;   // for a success: the folder of the outputs it must equal byte for byte
  } cases[] = {
      {{"ab.omdl", "out.dpm"},
       255,
       "Could not load mesh group from input file\n       The container holds 2 models: a, b\n",
       nullptr},
      {{"--model", "a", "ab.omdl", "out.dpm"}, 0, summaryA, "a/"},
      {{"ab.omdl", "out.dpm", "--model=b"}, 0, summaryB, "b/"},
      {{"--model", "c", "ab.omdl", "out.dpm"},
       255,
       "Could not find model c in input file\n       The container holds 2 models: a, b\n",
       nullptr},
      {{"--model", "", "ab.omdl", "out.dpm"},
       255,
       "Could not find model \"\" in input file\n       The container holds 2 models: a, b\n",
       nullptr},
      // The model without a name is "" in messages and in --model.
      {{"unnamed_b.omdl", "out.dpm"},
       255,
       "Could not load mesh group from input file\n       The container holds 2 models: \"\", b\n",
       nullptr},
      {{"--model=", "unnamed_b.omdl", "out.dpm"}, 0, summaryA, "a/"},
      {{"--model", "b", "unnamed_b.omdl", "out.dpm"}, 0, summaryB, "b/"},
      // One model: --model may name it, and must name it right.
      {{"--model", "a", "a.omdl", "out.dpm"}, 0, summaryA, "a/"},
      {{"--model", "b", "a.omdl", "out.dpm"},
       255,
       "Could not find model b in input file\n       The container holds 1 model: a\n",
       nullptr},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_.File("out.dpm"));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("-v");
    const ProcessResult result = Run(arguments);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.output.substr(0, c.summary.size()), c.summary) << what << result.output;
    if (c.sameAs) {
      for (const char* file : {"out.dpm", "out.qc", "out.qh"})
        EXPECT_EQ(Text(file), Text(c.sameAs + std::string(file))) << what << " " << file;
    } else {
      EXPECT_FALSE(FileExists(dir_.File("out.dpm"))) << what;
    }
  }
}

// Animation names that are no identifiers, and names that collide: cleaned
// symbols, _2 on the later one, one warning per renamed animation.
TEST_F(Omrf2dpmRun, SymbolCleaningAndCollisions) {
  ModelSpec model = testing::TwoBoneModel();
  model.animations[0].name = std::string("walk-fast 2");
  model.animations.push_back(model.animations[0]);
  model.animations[1].name = std::string("walk_fast_2");
  model.animations[1].frameCount = 1;
  model.animations[1].tracks[0].frames = testing::FloatValues({0.0f, 0.0f, 1.0f, 0.0f});  // the arm's one frame
  Write("in.omdl", testing::BuildContainer(model));
  const ProcessResult result = Run({"in.omdl", "2.dpm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "Warning: animation \"walk_fast_2\" is written as _2_walk_fast_2_2, as _2_walk_fast_2 is taken\n");
  EXPECT_EQ(Text("2.qc"),
            "/* omrf2dpm-generated qc file for 2 */\r\n\r\n$frame _2_MESH_0 \r\n"
            "$frame _2_walk_fast_2_0 _2_walk_fast_2_1\r\n$frame _2_walk_fast_2_2_0\r\n");
  EXPECT_EQ(Text("2.qh"),
            "/* omrf2dpm-generated header file for 2 */\r\n\r\n#ifndef _2_H\r\n#define _2_H\r\n\r\n"
            "#define _2_MESH_0 0\r\n#define _2_MESH_START 0\r\n#define _2_MESH_END 1\r\n#define _2_MESH_LENGTH 1\r\n\r\n"
            "#define _2_walk_fast_2_0 1\r\n#define _2_walk_fast_2_1 2\r\n#define _2_walk_fast_2_START 1\r\n"
            "#define _2_walk_fast_2_END 3\r\n#define _2_walk_fast_2_LENGTH 2\r\n\r\n"
            "#define _2_walk_fast_2_2_0 3\r\n#define _2_walk_fast_2_2_START 3\r\n#define _2_walk_fast_2_2_END 4\r\n"
            "#define _2_walk_fast_2_2_LENGTH 1\r\n\r\n#endif\r\n\r\n");
}

// --verbose: a summary after success, each file with its size (a side file
// that already held these bytes is kept); nothing after a failure.
TEST_F(Omrf2dpmRun, VerboseSummary) {
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  const std::string summary = "Bones: 2\nMeshes: 1\nVertices: 3\nTriangles: 1\nFrames: 3\nWrote out.dpm (920 bytes)\n";
  const std::string qcSize = std::to_string(TwoBoneQc("out").size());
  const std::string headerSize = std::to_string(TwoBoneHeader("out").size());
  ProcessResult result = Run({"--verbose", "in.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, summary + "Wrote out.qc (" + qcSize + " bytes)\nWrote out.qh (" + headerSize + " bytes)\n");
  result = Run({"-v", "in.omdl", "out.dpm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, summary + "Kept out.qc (" + qcSize + " bytes, unchanged)\nKept out.qh (" + headerSize +
                               " bytes, unchanged)\n");
  result = Run({"in.omdl", "out.dpm", "-v"});
  EXPECT_EQ(result.output.substr(0, 9), "Bones: 2\n");
  Write("in.omdl", {});
  EXPECT_EQ(Run({"-v", "in.omdl", "out.dpm"}).output,
            "Could not load skeleton from input file\n"
            "       in.omdl: byte 0: reading 8 bytes runs past the end of the file (0 bytes), 0 remain\n");
}

// The DPM is written on every run; a side file only when its bytes change,
// so a side file that game code includes keeps its time stamp (and its
// inode) and nothing that includes it is compiled again.
TEST_F(Omrf2dpmRun, SideFilesAreRewrittenOnlyWhenTheirBytesChange) {
  struct Stamp {
    ino_t inode;
    int64_t seconds, nanoseconds;
    bool operator==(const Stamp& o) const {
      return inode == o.inode && seconds == o.seconds && nanoseconds == o.nanoseconds;
    }
  };
  const auto stampOf = [this](const char* name) {
    struct stat info = {};
    EXPECT_EQ(stat(dir_.File(name).c_str(), &info), 0) << name;
    return Stamp{info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
  };
  const char* files[] = {"out.dpm", "out.qc", "out.qh", "out.dpm.framegroups"};
  const auto stamps = [&]() {
    std::vector<Stamp> all;
    for (const char* name : files) all.push_back(stampOf(name));
    return all;
  };
  Write("in.omdl", testing::BuildContainer(testing::TwoBoneModel()));
  ASSERT_EQ(Run({"--framegroups", "in.omdl", "out.dpm"}).status, 0);
  const std::vector<Stamp> first = stamps();
  const std::string framegroups = Text("out.dpm.framegroups");

  // The same model again: a new DPM, the side files untouched.
  ASSERT_EQ(Run({"--framegroups", "in.omdl", "out.dpm"}).status, 0);
  const std::vector<Stamp> second = stamps();
  EXPECT_FALSE(second[0] == first[0]);
  for (size_t f = 1; f < 4; ++f) EXPECT_TRUE(second[f] == first[f]) << files[f];
  EXPECT_EQ(Text("out.qh"), TwoBoneHeader("out"));

  // One more frame: every side file changes and is replaced.
  ModelSpec longer = testing::TwoBoneModel();
  longer.animations[0].frameCount = 3;
  longer.animations[0].tracks[0].frames = testing::FloatValues(std::vector<float>(12, 0.5f));  // the arm's
  Write("in.omdl", testing::BuildContainer(longer));
  const ProcessResult changed = Run({"--framegroups", "in.omdl", "out.dpm"});
  ASSERT_EQ(changed.status, 0) << changed.output;
  const std::vector<Stamp> third = stamps();
  for (size_t f = 0; f < 4; ++f) EXPECT_FALSE(third[f] == second[f]) << files[f];
  EXPECT_NE(Text("out.qh"), TwoBoneHeader("out"));
  EXPECT_NE(Text("out.dpm.framegroups"), framegroups);
  EXPECT_EQ(Listing(), (std::set<std::string>{"in.omdl", "out.dpm", "out.qc", "out.qh", "out.dpm.framegroups"}));
}

}  // namespace
}  // namespace ORVA

namespace ORVA {
namespace {

// --framegroups on the shipped example (sway: 8 frames at 8 per second, nod:
// 5 frames at 10 per second): the reference frame, then each animation from
// its first DPM frame. Written beside the DPM with the other outputs.
TEST(Omrf2dpmFramegroups, ShippedExample) {
  ScratchDir dir;
  const ProcessResult made = RunProgram({BuiltProgram("om_make_example"), dir.path()});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(WriteFileText(dir.File("example.oms"),
                            "project \"example.omdl\"\n"
                            "importpsk \"example.psk\" name : \"example\"\n"
                            "normals name : \"example\"\n"
                            "importpsa \"example.psa\"\n"
                            "finish\n"));
  const ProcessResult compiled = RunProgram({BuiltProgram("omedia"), "example.oms"}, dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.output;

  const ProcessResult result =
      RunProgram({BuiltProgram("omrf2dpm"), "--framegroups", "example.omdl", "models/example.dpm"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(dir.File("models/example.dpm.framegroups"), &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "// omrf2dpm-generated frame groups for example\n"
            "// first frame, frame count, frames per second, loop // animation\n"
            "0 1 10 1 // example_MESH\n"
            "1 8 8 1 // example_sway\n"
            "9 5 10 1 // example_nod\n");
  EXPECT_TRUE(FileExists(dir.File("models/example.qh")));

  // Without the option there is no frame group file; with it, a failed run
  // leaves none either.
  EXPECT_EQ(RunProgram({BuiltProgram("omrf2dpm"), "example.omdl", "plain.dpm"}, dir.path()).status, 0);
  EXPECT_FALSE(FileExists(dir.File("plain.dpm.framegroups")));
  ASSERT_TRUE(WriteFileText(dir.File("broken.omdl"), "broken"));
  EXPECT_EQ(RunProgram({BuiltProgram("omrf2dpm"), "--framegroups", "broken.omdl", "b.dpm"}, dir.path()).status, 255);
  EXPECT_FALSE(FileExists(dir.File("b.dpm.framegroups")));
  EXPECT_FALSE(FileExists(dir.File("b.dpm")));
}

// The shipped example with 1, 2 and 3 threads and the default: the same
// bytes in every output, whatever thread sampled which frame.
TEST(Omrf2dpmThreads, ShippedExampleGivesTheSameBytesWithAnyThreadCount) {
  ScratchDir dir;
  const ProcessResult made = RunProgram({BuiltProgram("om_make_example"), dir.path()});
  ASSERT_EQ(made.status, 0) << made.output;
  Bytes script;
  ASSERT_TRUE(ReadFileBytes(std::string(OM_SOURCE_DIR) + "/examples/example.oms", &script));
  ASSERT_TRUE(WriteFileBytes(dir.File("example.oms"), script));
  const ProcessResult compiled = RunProgram({BuiltProgram("omedia"), "example.oms"}, dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.output;
  const std::string input = "example.omdl";

  const std::vector<std::vector<std::string>> runs = {
      {"--threads", "1"}, {"--threads", "2"}, {"--threads=3"}, {}};
  std::vector<std::vector<Bytes>> outputs;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string base = "t" + std::to_string(r);
    std::vector<std::string> argv = {BuiltProgram("omrf2dpm")};
    argv.insert(argv.end(), runs[r].begin(), runs[r].end());
    argv.push_back(input);
    argv.push_back(base + ".dpm");
    const ProcessResult result = RunProgram(argv, dir.path());
    ASSERT_EQ(result.status, 0) << result.output;
    std::vector<Bytes> files;
    for (const char* extension : {".dpm", ".qc", ".qh"}) {
      Bytes bytes;
      ASSERT_TRUE(ReadFileBytes(dir.File(base + extension), &bytes)) << base << extension;
      files.push_back(bytes);
    }
    // The side files name the base; give every run the same one to compare.
    for (size_t f = 1; f < files.size(); ++f) {
      std::string text(files[f].begin(), files[f].end());
      for (size_t at = text.find(base); at != std::string::npos; at = text.find(base, at)) text.replace(at, base.size(), "t");
      files[f] = Bytes(text.begin(), text.end());
    }
    outputs.push_back(files);
  }
  EXPECT_GT(outputs[0][0].size(), 1000u);
  for (size_t r = 1; r < outputs.size(); ++r) EXPECT_TRUE(outputs[r] == outputs[0]) << "run " << r;
}

}  // namespace
}  // namespace ORVA
