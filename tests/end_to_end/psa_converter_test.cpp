// One animation from a PSA file through omedia and omrf2dpm: the converter
// writes its frames with the header and qc frame symbols.
#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "process.h"
#include "psa_file_builder.h"

namespace {

// A PSK of one triangle on one bone "root" with one material.
Bytes OneTrianglePsk() {
  // Chunks are laid out one after another with no alignment, so each record must add up to the
  // size given in its chunk header.
  ByteBuilder b(false);
  // Each chunk starts with its id padded with zero bytes to 20, a zero word, the record size and
  // the record count.
  auto header = [&b](const char* id, int32_t size, int32_t count) {
    std::string padded(id);
    padded.resize(20, '\0');
    b.Text(padded).I32(0).I32(size).I32(count);
  };
  header("ACTRHEAD", 0, 0);
  header("PNTS0000", 12, 3);
  b.F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
  header("VTXW0000", 16, 3);
  // Each wedge is 2 + 2 + 4 + 4 + 1 + 3 = 16 bytes; u comes out as 0, 0.5 and 1 for the three
  // wedges.
  for (uint16_t w = 0; w < 3; ++w) b.U16(w).Zeros(2).F32(w * 0.5f).F32(0).U8(0).Zeros(3);
  header("FACE0000", 12, 1);
  b.U16(0).U16(1).U16(2).U8(0).U8(0).U32(0);
  header("MATT0000", 88, 1);
  // The 4-byte name plus 60 zeros fills a 64-byte name field; 24 more zeros bring the record to 88
  // bytes.
  b.Text("skin").Zeros(60).Zeros(24);
  header("REFSKELT", 120, 1);
  // 64 + 8 + 4 + 7 floats (28) + 16 = 120 bytes, matching the header's record size.
  b.Text("root").Zeros(60).Zeros(8).I32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).Zeros(16);
  header("RAWWEIGHTS", 12, 3);
  // Each point gets weight 1 on bone 0, so the whole triangle follows "root".
  for (uint32_t p = 0; p < 3; ++p) b.F32(1.0f).U32(p).U32(0);
  return b.bytes();
}

// A file that cannot be read fails the test through EXPECT_TRUE, and the comparison then sees an
// empty string.
std::string FileText(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(ReadFileBytes(path, &bytes)) << path;
  return std::string(bytes.begin(), bytes.end());
}

TEST(ImportPsaConverter, AnimationFramesGetHeaderAndQcSymbols) {
  ScratchDir dir;
  PsaFileBuilder psa;
  psa.bones = {"root"};
  TestAnimation run;
  run.name = "run";
  run.frameCount = 2;
  run.keys = {Key(0, 0, 0), Key(0, 0, 1, 0, 0, 0.6f, 0.8f)};
  psa.animations = {run};
  ASSERT_TRUE(WriteFileBytes(dir.File("model.psk"), OneTrianglePsk()));
  ASSERT_TRUE(WriteFileBytes(dir.File("anims.psa"), psa.Build()));
  ASSERT_TRUE(WriteFileText(dir.File("build.oms"),
                            "project \"model.omdl\"\nimportpsk \"model.psk\" name : \"m\"\nnormals name : \"m\"\n"
                            "importpsa \"anims.psa\" compression : high\nfinish\n"));
  ProcessResult compile = RunProgram({BuiltProgram("omedia"), "build.oms"}, dir.path());
  ASSERT_EQ(compile.status, 0) << compile.output;
  ProcessResult convert = RunProgram({BuiltProgram("omrf2dpm"), "model.omdl", "player.dpm"}, dir.path());
  ASSERT_EQ(convert.status, 0) << convert.output;

  // The mesh takes frame 0 and "run" takes frames 1 and 2, so END is exclusive (3) and LENGTH is
  // END − START (2).
  EXPECT_EQ(FileText(dir.File("player.qh")),
            "/* omrf2dpm-generated header file for player */\r\n\r\n"
            "#ifndef player_H\r\n#define player_H\r\n\r\n"
            "#define player_MESH_0 0\r\n#define player_MESH_START 0\r\n#define player_MESH_END 1\r\n"
            "#define player_MESH_LENGTH 1\r\n\r\n"
            "#define player_run_0 1\r\n#define player_run_1 2\r\n"
            "#define player_run_START 1\r\n#define player_run_END 3\r\n#define player_run_LENGTH 2\r\n\r\n"
            "#endif\r\n\r\n");
  // Each frame group gets one $frame line; the one-frame mesh group keeps a trailing blank.
  EXPECT_EQ(FileText(dir.File("player.qc")),
            "/* omrf2dpm-generated qc file for player */\r\n\r\n"
            "$frame player_MESH_0 \r\n"
            "$frame player_run_0 player_run_1\r\n");
  Bytes dpm;
  ASSERT_TRUE(ReadFileBytes(dir.File("player.dpm"), &dpm));
  EXPECT_GT(dpm.size(), 0u);
}

}  // namespace
