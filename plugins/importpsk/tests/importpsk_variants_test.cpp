// PSK files as newer exporters write them, through omedia and omrf2dpm: other
// chunk orders, extended wedges and 32-bit faces, normals, colours, extra
// coordinates, morph and unknown chunks, missing weights. Each variant must
// give the very container the classic file of the same model gives, plus the
// warnings it states, and convert to a DPM.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "byte_order.h"
#include "expect_data.h"
#include "psk_fixtures.h"

namespace {

using om::actorx::PskFileColor;
using om::actorx::PskFilePoint;
using om::actorx::PskFileUv;

// A quad of two triangles in the z = 0 plane (normal -z, as worked out in the
// generators' process test), two bones, every point bound to the root alone:
// the model a file without weights describes.
PskFile RigidQuad() {
  PskFile f;
  f.points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  f.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 0, 1, 0}};
  f.faces = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  f.materials = {"skin"};
  f.bones = {{"Root", -1, {0, 0, 0, 1}, {0, 0, 0}}, {"Tip", 0, {0, 0, 0, 1}, {0, 1, 0}}};
  for (uint32_t p = 0; p < 4; ++p) f.weights.push_back({1.0f, p, 0});
  return f;
}

struct PipelineRun {
  ProcessResult compile;
  ProcessResult convert;
  Bytes container;
  Bytes dpm;
  std::string importLines;  // what the import printed after its banner and name
};

// Compiles `psk` with `importpsk "model.psk" name : "m" <options>` followed by
// `after` (script lines), then converts the container when it was written.
PipelineRun RunPipeline(const Bytes& psk, const std::string& options, const std::string& after) {
  PipelineRun run;
  ScratchDir dir;
  EXPECT_TRUE(WriteFileBytes(dir.File("model.psk"), psk));
  EXPECT_TRUE(WriteFileText(dir.File("model.oms"), "project \"out.omdl\"\nimportpsk \"model.psk\" name : \"m\" " +
                                                       options + "\n" + after + "finish\n"));
  run.compile = RunProgram({BuiltProgram("omedia"), "model.oms"}, dir.path());
  const std::string banner = std::string(kImportBanner) + "       Name: m\n";
  size_t from = run.compile.output.find(banner);
  if (from != std::string::npos) {
    from += banner.size();
    size_t to = run.compile.output.find("   --- ", from);
    if (to == std::string::npos) to = run.compile.output.find("finished\n", from);
    run.importLines = run.compile.output.substr(from, to - from);
  }
  if (!ReadFileBytes(dir.File("out.omdl"), &run.container)) return run;
  run.convert = RunProgram({BuiltProgram("omrf2dpm"), "out.omdl", "out.dpm"}, dir.path());
  ReadFileBytes(dir.File("out.dpm"), &run.dpm);
  return run;
}

std::string Warning(const std::string& text) { return "[2] Warning: model.psk: " + text + "\n"; }

TEST(ImportPskVariants, EachVariantGivesTheClassicContainer) {
  struct Variant {
    const char* what;
    void (*change)(PskFile*);
    std::string warnings;
  };
  const Variant variants[] = {
      {"classic", [](PskFile*) {}, ""},
      {"extractor order with normals, colours, extra coordinates and morph targets",
       [](PskFile* f) {
         f->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
         f->colors = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
         f->extraUvs = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}};
         f->morphChunks = true;
         f->morphTargets = 1;
         f->morphDeltas = 2;
         f->order = {kPskPointChunk,   kPskWedgeChunk,     kPskFaceChunk,     kPskMaterialChunk,
                     kPskNormalChunk,  kPskBoneChunk,      kPskWeightChunk,   kPskColorChunk,
                     kPskExtraUvChunk, kPskMorphInfoChunk, kPskMorphDataChunk};
       },
       Warning("chunk 9 VERTEXCOLOR with 4 records skipped: vertex colours are not kept") +
           Warning("chunk 10 EXTRAUVS0 with 4 records skipped: extra texture coordinates are not kept") +
           Warning("chunk 11 EXTRAUVS1 with 4 records skipped: extra texture coordinates are not kept") +
           Warning("chunk 12 MRPHINFO with 1 record skipped: morph targets are not kept") +
           Warning("chunk 13 MRPHDATA with 2 records skipped: morph targets are not kept")},
      {"empty morph chunks are silent", [](PskFile* f) { f->morphChunks = true; }, ""},
      {"chunks in reverse order",
       [](PskFile* f) {
         f->order = {kPskWeightChunk, kPskBoneChunk, kPskMaterialChunk, kPskFaceChunk, kPskWedgeChunk, kPskPointChunk};
       },
       ""},
      {"junk in the classic wedge padding",
       [](PskFile* f) {
         for (auto& w : f->wedges) w.padding = 0xBEEF;
       },
       ""},
      {"extended wedges and 32-bit faces",
       [](PskFile* f) {
         f->wedgeLayout = PskWedgeLayout::kExtended;
         f->faceLayout = PskFaceLayout::kWide;
       },
       ""},
      {"an unknown chunk among the others",
       [](PskFile* f) {
         f->others = {{"SOMETHNG", 7, 3}};
         f->order = {kPskPointChunk,    kPskWedgeChunk, kPskFaceChunk,  kPskOtherChunk,
                     kPskMaterialChunk, kPskBoneChunk,  kPskWeightChunk};
       },
       Warning("chunk 5 SOMETHNG with 3 records skipped: unknown chunk")},
      {"empty weight chunk", [](PskFile* f) { f->weights.clear(); },
       Warning("4 points have no weight; bound rigidly to bone 0 (Root)")},
      {"no weight chunk", [](PskFile* f) { f->weightChunk = false; },
       Warning("4 points have no weight; bound rigidly to bone 0 (Root)")},
      {"weights for two points only",
       [](PskFile* f) {
         f->weights = {{1.0f, 2, 0}, {1.0f, 0, 0}};
       },
       Warning("2 points have no weight; bound rigidly to bone 0 (Root)")},
      {"a weight chunk whose id is damaged",
       [](PskFile* f) {
         f->weightChunk = false;
         f->others = {{"RAWWEIGHTX", 12, 4}};
       },
       Warning("chunk 7 RAWWEIGHTX with 4 records skipped: unknown chunk") +
           Warning("4 points have no weight; bound rigidly to bone 0 (Root)")},
  };
  Bytes classic;
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.what);
    PskFile file = RigidQuad();
    variant.change(&file);
    PipelineRun run = RunPipeline(PskFileBytes(file), "", "normals name : \"m\"\n");
    ASSERT_EQ(run.compile.status, 0) << run.compile.output;
    EXPECT_EQ(run.importLines, variant.warnings);
    EXPECT_EQ(run.convert.status, 0) << run.convert.output;
    EXPECT_FALSE(run.dpm.empty());
    if (classic.empty()) classic = run.container;
    EXPECT_EQ(run.container, classic);
  }
}

// DPM fields read big-endian.
uint32_t DpmU32(const Bytes& dpm, size_t at) { return om::bytes::LoadU32BE(dpm.data() + at); }
float DpmF32(const Bytes& dpm, size_t at) { return om::bytes::LoadF32BE(dpm.data() + at); }

// 100,000 points need 32-bit point indices in the wedges and 32-bit wedge
// indices in the faces. The second material's triangle uses wedges (and
// points) 65,536, 70,000 and 99,999; with one bone at the origin a DPM
// vertex's origin is its point, so each must land on its own point.
TEST(ImportPskVariants, PointIndicesAbove65535LandOnTheirPoints) {
  const uint32_t kPoints = 100000;
  PskFile f;
  f.wedgeLayout = PskWedgeLayout::kExtended;
  f.faceLayout = PskFaceLayout::kWide;
  for (uint32_t p = 0; p < kPoints; ++p) {
    f.points.push_back({static_cast<float>(p) * 0.25f, static_cast<float>(p % 7), 2});
    f.wedges.push_back({p, 0, 0, p == 65536 || p == 70000 || p == 99999 ? 1u : 0u});
    f.weights.push_back({1.0f, p, 0});
  }
  f.faces = {{{0, 1, 2}, 0}, {{70000, 65536, 99999}, 1}};
  f.materials = {"body", "probe"};
  f.bones = {{"Root", -1, {0, 0, 0, 1}, {0, 0, 0}}};
  PipelineRun run = RunPipeline(PskFileBytes(f), "", "normals name : \"m\"\n");
  ASSERT_EQ(run.compile.status, 0) << run.compile.output;
  EXPECT_EQ(run.importLines, "");
  ASSERT_EQ(run.convert.status, 0) << run.convert.output;
  const Bytes& dpm = run.dpm;
  ASSERT_GT(dpm.size(), 80u);
  ASSERT_EQ(DpmU32(dpm, 60), 2u);  // meshes
  const size_t probe = DpmU32(dpm, 72) + 56;
  ASSERT_LE(probe + 56, dpm.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dpm[probe])), "probe");
  ASSERT_EQ(DpmU32(dpm, probe + 32), 3u);  // vertices, in wedge order
  size_t at = DpmU32(dpm, probe + 40);
  for (uint32_t point : {65536u, 70000u, 99999u}) {
    SCOPED_TRACE(point);
    ASSERT_LE(at + 4 + 32, dpm.size());
    EXPECT_EQ(DpmU32(dpm, at), 1u);  // one influence
    EXPECT_EQ(DpmF32(dpm, at + 4), static_cast<float>(point) * 0.25f);
    EXPECT_EQ(DpmF32(dpm, at + 8), static_cast<float>(point % 7));
    EXPECT_EQ(DpmF32(dpm, at + 12), 2.0f);
    EXPECT_EQ(DpmF32(dpm, at + 16), 1.0f);  // weight
    at += 4 + 32;
  }
}

// The Normals child of the only mesh, as x, y, z per vertex.
std::vector<float> MeshNormals(const Bytes& container) {
  ContainerView view;
  std::string error;
  EXPECT_TRUE(ReadContainer(container, &view, &error)) << error;
  std::vector<float> values;
  for (const ContainerRecord& resource : view.resources) {
    if (resource.type != "TriangleMesh") continue;
    int normalsChildren = 0;
    for (const ContainerRecord& child : resource.children) {
      if (child.type != "Normals") continue;
      ++normalsChildren;
      DataReader reader(view, child.data);
      while (!reader.AtEnd()) values.push_back(reader.F32());
    }
    EXPECT_EQ(normalsChildren, values.empty() ? 0 : 1);
  }
  return values;
}

TEST(ImportPskVariants, FileNormalsAreStoredAsTheNormalsCommandStoresThem) {
  // The quad's normal is -z everywhere; the file gives it unnormalised.
  PskFile withNormals = RigidQuad();
  withNormals.normals = {{0, 0, -2}, {0, 0, -0.5f}, {0, 0, -1}, {0, 0, -3}};
  const std::vector<float> minusZ = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};

  PipelineRun fromFile = RunPipeline(PskFileBytes(withNormals), "filenormals", "");
  ASSERT_EQ(fromFile.compile.status, 0) << fromFile.compile.output;
  EXPECT_EQ(fromFile.importLines, "");
  EXPECT_EQ(MeshNormals(fromFile.container), minusZ);
  EXPECT_EQ(fromFile.convert.status, 0) << fromFile.convert.output;

  PipelineRun generated = RunPipeline(PskFileBytes(RigidQuad()), "", "normals name : \"m\"\n");
  ASSERT_EQ(generated.compile.status, 0) << generated.compile.output;
  EXPECT_EQ(MeshNormals(generated.container), minusZ);
  EXPECT_EQ(fromFile.container, generated.container);
  EXPECT_EQ(fromFile.dpm, generated.dpm);
}

TEST(ImportPskVariants, FileNormalsEdgeCases) {
  // A zero normal stays zero; the others are scaled to unit length.
  PskFile file = RigidQuad();
  file.normals = {{3, 0, 4}, {0, 0, 0}, {0, -2, 0}, {1, 1, 0}};
  PipelineRun zero = RunPipeline(PskFileBytes(file), "filenormals", "");
  ASSERT_EQ(zero.compile.status, 0) << zero.compile.output;
  const float half = static_cast<float>(1.0 / std::sqrt(2.0));
  EXPECT_EQ(MeshNormals(zero.container), (std::vector<float>{0.6f, 0, 0.8f, 0, 0, 0, 0, -1, 0, half, half, 0}));

  // Without VTXNORMS the option warns and does nothing.
  PipelineRun none = RunPipeline(PskFileBytes(RigidQuad()), "filenormals", "");
  ASSERT_EQ(none.compile.status, 0) << none.compile.output;
  EXPECT_EQ(none.importLines, Warning("filenormals: the file has no normals"));
  EXPECT_TRUE(MeshNormals(none.container).empty());

  // A normals chunk that does not match the points is skipped.
  file.normals.pop_back();
  PipelineRun shortChunk = RunPipeline(PskFileBytes(file), "filenormals", "");
  ASSERT_EQ(shortChunk.compile.status, 0) << shortChunk.compile.output;
  EXPECT_EQ(shortChunk.importLines, Warning("chunk 8 VTXNORMS skipped: 3 normals for 4 points") +
                                        Warning("filenormals: the file has no normals"));

  // A normals chunk of another record size is skipped.
  PskFile wide = RigidQuad();
  wide.normals = RigidQuad().points;
  PskChunkOffsets offsets;
  Bytes wideBytes = PskFileBytes(wide, &offsets);
  PatchI32LE(&wideBytes, offsets.chunk[kPskNormalChunk] + kChunkRecordSizeOffset, 16);
  PatchI32LE(&wideBytes, offsets.chunk[kPskNormalChunk] + kChunkRecordCountOffset, 3);
  PipelineRun sized = RunPipeline(wideBytes, "filenormals", "");
  ASSERT_EQ(sized.compile.status, 0) << sized.compile.output;
  EXPECT_EQ(sized.importLines, Warning("chunk 8 VTXNORMS skipped: records of 16 bytes, expected 12") +
                                   Warning("filenormals: the file has no normals"));

  // `normals` after an import with normals leaves them and says so (the
  // file's +z, against the -z the command would compute).
  PskFile upward = RigidQuad();
  upward.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  PipelineRun twice = RunPipeline(PskFileBytes(upward), "filenormals", "normals name : \"m\"\n");
  ASSERT_EQ(twice.compile.status, 0) << twice.compile.output;
  EXPECT_NE(twice.compile.output.find("   --- Generate normals\n       Name: m\n[3] Warning: "), std::string::npos)
      << twice.compile.output;
  EXPECT_EQ(MeshNormals(twice.container), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

}  // namespace
