// One model with its animation through the whole pipeline: omedia imports the
// hand-written MD5 mesh, generates normals and imports the MD5 animation;
// omrf2dpm converts the container. Checks the DPM's counts, names and the
// root bone's pose in the first animation frame (base pose with the animated
// position x of frame 0), and the frame numbers of the header file.
#include <gtest/gtest.h>

#include <string>

#include "dpm_reader.h"
#include "files.h"
#include "process.h"

namespace {

std::string ReadText(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(ReadFileBytes(path, &bytes)) << path;
  return std::string(bytes.begin(), bytes.end());
}

TEST(Md5PipelineProcessTest, ModelAndAnimationThroughTheConverter) {
  ScratchDir dir;
  const std::string data = std::string(OM_TEST_DATA_DIR) + "/md5/";
  ASSERT_TRUE(WriteFileText(dir.File("hero.md5mesh"), ReadText(data + "hero.md5mesh")));
  // The converter plays animations at a positive frame rate only, and the
  // import refuses the fixture's -24; here it becomes 24.
  std::string animation = ReadText(data + "hero.md5anim");
  const size_t rate = animation.find("frameRate -24");
  ASSERT_NE(rate, std::string::npos);
  animation.replace(rate, 13, "frameRate 24");
  ASSERT_TRUE(WriteFileText(dir.File("hero.md5anim"), animation));
  ASSERT_TRUE(WriteFileText(dir.File("hero.oms"),
                            "project \"hero.omdl\"\n"
                            "importmd5mesh \"hero.md5mesh\" name : \"hero\"\n"
                            "normals name : \"hero\"\n"
                            "importmd5anim \"hero.md5anim\" \"walk\" name : \"hero\"\n"
                            "finish\n"));
  const ProcessResult compile = RunProgram({BuiltProgram("omedia"), "hero.oms"}, dir.path());
  ASSERT_EQ(compile.status, 0) << compile.output;
  EXPECT_NE(compile.output.find("   --- Import MD5 Mesh\n       Input: hero.md5mesh\n       Name: hero\n"
                                "       Imported OK\n"),
            std::string::npos)
      << compile.output;
  EXPECT_NE(compile.output.find("   --- Import MD5 Animation\n       Input: hero.md5anim\n       Name: walk\n"
                                "       Using skeleton: hero\n"),
            std::string::npos)
      << compile.output;
  EXPECT_EQ(compile.output.find("failed"), std::string::npos) << compile.output;

  const ProcessResult convert = RunProgram({BuiltProgram("omrf2dpm"), "hero.omdl", "hero.dpm"}, dir.path());
  ASSERT_EQ(convert.status, 0) << convert.output;
  Bytes dpm;
  ASSERT_TRUE(ReadFileBytes(dir.File("hero.dpm"), &dpm));
  ASSERT_TRUE(om::dpm::LooksLikeDpm(dpm.data(), dpm.size()));
  om::dpm::Model model;
  om::dpm::ReadError error;
  ASSERT_TRUE(om::dpm::ReadModel(dpm.data(), dpm.size(), &model, &error)) << error.Message();
  EXPECT_EQ(model.header.fileSize, dpm.size());
  EXPECT_EQ(model.header.boneCount, 3u);
  EXPECT_EQ(model.header.meshCount, 1u);
  EXPECT_EQ(model.header.frameCount, 3u);  // the reference frame and two of "walk"
  ASSERT_EQ(model.bones.size(), 3u);
  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.frames.size(), 3u);
  const char* boneNames[] = {"root", "arm", "tip"};
  for (uint32_t b = 0; b < 3; ++b) {
    EXPECT_EQ(model.bones[b].name, boneNames[b]);
    EXPECT_EQ(model.bones[b].parent, static_cast<int32_t>(b) - 1);
  }
  EXPECT_EQ(model.meshes[0].entry.shader, "models/hero");
  EXPECT_EQ(model.meshes[0].entry.vertexCount, 3u);
  EXPECT_EQ(model.meshes[0].entry.triangleCount, 1u);
  EXPECT_EQ(model.frames[0].entry.name, "ref1_0");

  // Root pose of the first animation frame: identity rotation (the stored
  // (-0, -0, -0) with w rebuilt as 1), position (10.5, 0, 0).
  ASSERT_EQ(model.frames[1].poses.size(), 3u);
  const float expected[12] = {1, 0, 0, 10.5f, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(model.frames[1].poses[0].m[i / 4][i % 4], expected[i]) << "element " << i;
  }

  const std::string header = ReadText(dir.File("hero.qh"));
  EXPECT_NE(header.find("#define hero_walk_0 1\r\n#define hero_walk_1 2\r\n"), std::string::npos) << header;
}

// A rejected file ends the run: the import says "Import failed" and why, the
// run ends with status 1 and no container is written, so a build never goes
// on with a model that lacks the file.
TEST(Md5PipelineProcessTest, ARejectedFileEndsTheRun) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileText(dir.File("bad.md5mesh"), "MD5Version 11\n"));
  ASSERT_TRUE(WriteFileText(dir.File("bad.md5anim"), "MD5Version 10 commandline x numFrames 0\n"));
  ASSERT_TRUE(WriteFileText(dir.File("bad.omdl"), "earlier container"));
  const std::string data = std::string(OM_TEST_DATA_DIR) + "/md5/";
  ASSERT_TRUE(WriteFileText(dir.File("hero.md5mesh"), ReadText(data + "hero.md5mesh")));
  struct Case {
    const char* what;
    std::string command;
    std::string refusal;  // the end of the output
  };
  const Case cases[] = {
      {"mesh", "importmd5mesh \"bad.md5mesh\" name : \"hero\"",
       "       Name: hero\n       Import failed\n       bad.md5mesh:1: expected 10, found 11\n"},
      {"animation", "importmd5anim \"bad.md5anim\" \"walk\"",
       "       Name: walk\n       Import failed\n       bad.md5anim:1: numFrames 0 is not above 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = "project \"bad.omdl\"\nimportmd5mesh \"hero.md5mesh\" name : \"hero\"\n" + c.command +
                               "\nnormals name : \"hero\"\nfinish\n";
    ASSERT_TRUE(WriteFileText(dir.File("bad.oms"), script));
    const ProcessResult compile = RunProgram({BuiltProgram("omedia"), "bad.oms"}, dir.path());
    EXPECT_EQ(compile.status, 1) << compile.output;
    ASSERT_GE(compile.output.size(), c.refusal.size()) << compile.output;
    EXPECT_EQ(compile.output.substr(compile.output.size() - c.refusal.size()), c.refusal) << compile.output;
    EXPECT_EQ(ReadText(dir.File("bad.omdl")), "earlier container");
  }
}

// A second import of a model's mesh is refused on its line; the mesh and its
// animations together are one model.
TEST(Md5PipelineProcessTest, AModelIsImportedOnce) {
  ScratchDir dir;
  const std::string data = std::string(OM_TEST_DATA_DIR) + "/md5/";
  ASSERT_TRUE(WriteFileText(dir.File("hero.md5mesh"), ReadText(data + "hero.md5mesh")));
  ASSERT_TRUE(WriteFileText(dir.File("hero.oms"),
                            "project \"hero.omdl\"\n"
                            "importmd5mesh \"hero.md5mesh\" name : \"hero\"\n"
                            "importmd5mesh \"hero.md5mesh\" name : \"hero\"\n"));
  const ProcessResult compile = RunProgram({BuiltProgram("omedia"), "-q", "hero.oms"}, dir.path());
  EXPECT_EQ(compile.status, 1);
  EXPECT_EQ(compile.output, "[3] Model hero already has a skeleton from line 2\n");
  EXPECT_FALSE(FileExists(dir.File("hero.omdl")));
}

// What omedia prints for mistakes in MD5 and generator command lines, line
// for line after the banner: the reason after "Import failed", the warning
// for an unknown option word, a name that names no model, and an option
// error at the end of a line.
TEST(Md5PipelineProcessTest, MessagesNameTheLineAndTheReason) {
  ScratchDir dir;
  const std::string data = std::string(OM_TEST_DATA_DIR) + "/md5/";
  ASSERT_TRUE(WriteFileText(dir.File("hero.md5mesh"), ReadText(data + "hero.md5mesh")));
  ASSERT_TRUE(WriteFileText(dir.File("hero.md5anim"), ReadText(data + "hero.md5anim")));
  std::string miscased = ReadText(data + "hero.md5mesh");
  const size_t at = miscased.find("numverts");
  ASSERT_NE(at, std::string::npos);
  miscased.replace(at, 8, "numVerts");
  ASSERT_TRUE(WriteFileText(dir.File("bad.md5mesh"), miscased));
  const std::string head = "project \"m.omdl\"\nimportmd5mesh \"hero.md5mesh\" name : \"hero\"\n";
  const std::string imported = "m.omdl\n   --- Import MD5 Mesh\n       Input: hero.md5mesh\n       Name: hero\n"
                               "       Imported OK\n";
  struct Case {
    const char* what;
    std::string script;
    int status;
    std::string body;  // everything after the banner
  };
  const Case cases[] = {
      {"unknown option words", head + "normals nam : \"hero\" compresion\nfinish\n", 0,
       imported + "   --- Generate normals\n[3] Warning: unknown option nam ignored\n"
                  "[3] Warning: unknown option compresion ignored\nfinished\n\n"},
      {"normals for no model", head + "normals name : \"hera\"\nfinish\n", 1,
       imported + "   --- Generate normals\n       Name: hera\nPoints data not found\n"},
      {"tangentvectors for no model", head + "normals\ntangentvectors name : \"x\"\n", 1,
       imported + "   --- Generate normals\n   --- Generate tangent vectors\n       Name: x\nPoints data not found\n"},
      {"name value missing at the line end", head + "tangentvectors name :\nfinish\n", 1,
       imported + "   --- Generate tangent vectors\n[3] Syntax error\n"},
      {"misspelt MD5 keyword", "project \"m.omdl\"\nimportmd5mesh \"bad.md5mesh\"\nfinish\n", 1,
       "m.omdl\n   --- Import MD5 Mesh\n       Input: bad.md5mesh\n       Import failed\n"
       "       bad.md5mesh:16: expected numverts, found numVerts\n"},
      {"negative frame rate", "project \"m.omdl\"\nimportmd5anim \"hero.md5anim\" \"walk\"\nfinish\n", 1,
       "m.omdl\n   --- Import MD5 Animation\n       Input: hero.md5anim\n       Name: walk\n       Import failed\n"
       "       hero.md5anim:6: frameRate -24 is not a finite number above 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileText(dir.File("m.oms"), c.script));
    const ProcessResult run = RunProgram({BuiltProgram("omedia"), "m.oms"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    const size_t bannerEnd = run.output.find("\n\n");
    ASSERT_NE(bannerEnd, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(bannerEnd + 2), c.body);
  }
}

}  // namespace
