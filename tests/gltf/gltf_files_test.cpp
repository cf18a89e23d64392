// Where the import finds a .gltf's buffer: beside the .gltf (its URI is
// relative to the .gltf file, not to the script, and percent-decoded), read
// through the host, so the dependency file names it after the .gltf.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "gltf_pipeline.h"
#include "two_bone_quad.h"

namespace {

TEST(GltfFilesTest, BufferBesideTheGltfIsLoadedAndListedAsADependency) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("art"));
  // The URI is "hero%20data.bin".
  ASSERT_TRUE(gltf::WriteDocument(TwoBoneQuad(), dir.File("art/hero.gltf"), gltf::Layout::kGltfWithBin, {},
                                  "hero data.bin"));
  ASSERT_TRUE(WriteFileText(dir.File("model.oms"),
                            "project \"model.omdl\"\nimportgltf \"art/hero.gltf\" name : \"hero\"\nfinish\n"));
  const ProcessResult run =
      RunProgram({BuiltProgram("omedia"), "--depfile", "model.d", "model.oms"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(FileExists(dir.File("model.omdl")));
  Bytes depfile;
  ASSERT_TRUE(ReadFileBytes(dir.File("model.d"), &depfile));
  EXPECT_EQ(std::string(depfile.begin(), depfile.end()), "model.omdl: model.oms art/hero.gltf art/hero\\ data.bin\n");
}

// A buffer file that is not there ends the run; nothing is written.
TEST(GltfFilesTest, MissingBufferEndsTheRun) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  ASSERT_TRUE(gltf::WriteDocument(TwoBoneQuad(), dir.File("hero.gltf"), gltf::Layout::kGltfWithBin));
  std::filesystem::remove(dir.File("hero.bin"));
  const ProcessResult run = Compile(dir.path(), "importgltf \"hero.gltf\" name : \"hero\"\n");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("hero.bin"), std::string::npos) << run.output;
  EXPECT_FALSE(FileExists(dir.File("model.omdl")));
}

}  // namespace
