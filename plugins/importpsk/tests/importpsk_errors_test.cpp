// Every rejection of the reader and the command, one small file or script
// line each, through omedia: the exact message, exit status 1, no container.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "psk_fixtures.h"

namespace {

// One rejected input: either hook may be null. changeModel edits the PskFile before PskFileBytes
// serialises it, and changeBytes patches the serialised bytes at the chunk offsets that
// serialising recorded. message is everything the run prints from the import banner on, including
// any warnings printed before the failure.
struct BadFile {
  const char* what;
  std::function<void(PskFile*)> changeModel;                        // applied before writing
  std::function<void(Bytes*, const PskChunkOffsets&)> changeBytes;  // applied after
  const char* message;
};

// `chunk` is the byte offset of a chunk header in the file and `at` an offset inside its id. For
// example, 'X' at 7 of the header turns ACTRHEAD into ACTRHEAX.
void SetId(Bytes* b, size_t chunk, size_t at, char c) { (*b)[chunk + at] = static_cast<uint8_t>(c); }
// Record size and count are little-endian 32-bit fields at fixed offsets in the chunk header, so
// they can be patched after writing.
void SetSize(Bytes* b, size_t chunk, int32_t v) { PatchI32LE(b, chunk + kChunkRecordSizeOffset, v); }
void SetCount(Bytes* b, size_t chunk, int32_t v) { PatchI32LE(b, chunk + kChunkRecordCountOffset, v); }

// The reader is expected to reject NaN with the same "is not above 0" message as zero and negative
// weights.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Points up to `count`, all weighted to bone 0, so only what a case changes is wrong.
void ManyPoints(PskFile* f, uint32_t count) {
  // Starts at the current size so the fixture's own points and weights stay. Each new point gets
  // its own x and one full weight, so a model with 65537 points is still valid apart from the
  // field a case breaks.
  for (uint32_t p = static_cast<uint32_t>(f->points.size()); p < count; ++p) {
    f->points.push_back({static_cast<float>(p), 0, 0});
    f->weights.push_back({1.0f, p, 0});
  }
}

// Names m0, m1, … follow the current size, so every added material has a distinct name.
void ManyMaterials(PskFile* f, uint32_t count) {
  while (f->materials.size() < count) f->materials.push_back("m" + std::to_string(f->materials.size()));
}

// The messages assume MinimalModel's shape: 2 points, 3 wedges, 1 face, 1 material, 2 bones and 2
// weights, written as chunk 1 (header) through chunk 7 (weights). Chunks a case adds come after
// these. "PSK load failed" marks a structural failure and "PSK parse failed: N" a failed content
// check.
std::vector<BadFile> BadFiles() {
  using O = const PskChunkOffsets&;
  // An unknown id is not an error in itself: the chunk is skipped with a warning, and the failure
  // is the missing required chunk.
  auto id = [](PskChunk chunk, size_t at) { return [=](Bytes* b, O o) { SetId(b, o.chunk[chunk], at, 'X'); }; };
  // 13 matches none of the expected record sizes (12, 16, 18, 88, 120), so every size case fails
  // on the size check.
  auto size = [](PskChunk chunk) { return [=](Bytes* b, O o) { SetSize(b, o.chunk[chunk], 13); }; };
  // The count is patched as a signed value, so the negative, int32 minimum and 0x7fffffff cases
  // all go through this hook.
  auto count = [](PskChunk chunk, int32_t v) { return [=](Bytes* b, O o) { SetCount(b, o.chunk[chunk], v); }; };
  return {
      {"file shorter than a chunk id", nullptr, [](Bytes* b, O) { b->resize(19); },
       "PSK load failed\n       model.psk: chunk 1: the file ends inside its header, 19 of 32 bytes at byte 0\n"},
      {"header id", nullptr, id(kPskHeaderChunk, 7),
       "PSK parse failed: 123\n       model.psk: chunk 1 is ACTRHEAX, expected ACTRHEAD\n"},
      {"point id", nullptr, id(kPskPointChunk, 0),
       "[2] Warning: model.psk: chunk 2 XNTS0000 with 2 records skipped: unknown chunk\nPSK parse failed: 127\n       "
       "model.psk: the file has no PNTS0000 chunk\n"},
      {"point size", nullptr, size(kPskPointChunk),
       "PSK parse failed: 128\n       model.psk: chunk 2 PNTS0000 has records of 13 bytes, expected 12\n"},
      {"negative point count", nullptr, count(kPskPointChunk, -1),
       "PSK parse failed: 132\n       model.psk: chunk 2 PNTS0000 has a negative record count -1\n"},
      {"point count beyond the file", nullptr, count(kPskPointChunk, 0x7fffffff),
       "PSK load failed\n       model.psk: chunk 2 PNTS0000 announces 2147483647 records of 12 bytes each, but the "
       "file ends 596 bytes after its header\n"},
      {"wedge id", nullptr, id(kPskWedgeChunk, 3),
       "[2] Warning: model.psk: chunk 3 VTXX0000 with 3 records skipped: unknown chunk\nPSK parse failed: 141\n       "
       "model.psk: the file has no VTXW0000 chunk\n"},
      {"wedge size", nullptr, size(kPskWedgeChunk),
       "PSK parse failed: 142\n       model.psk: chunk 3 VTXW0000 has records of 13 bytes, expected 16\n"},
      {"negative wedge count", nullptr, count(kPskWedgeChunk, std::numeric_limits<int32_t>::min()),
       "PSK parse failed: 146\n       model.psk: chunk 3 VTXW0000 has a negative record count -2147483648\n"},
      {"wedge point", [](PskFile* f) { f->wedges[2].point = 2; }, nullptr,
       "PSK parse failed: 151\n       model.psk: chunk 3 VTXW0000 record 2: point index 2 is not below the point count "
       "2\n"},
      {"face id", nullptr, id(kPskFaceChunk, 7),
       "[2] Warning: model.psk: chunk 4 FACE000X with 1 record skipped: unknown chunk\nPSK parse failed: 156\n       "
       "model.psk: the file has no FACE0000 chunk\n"},
      {"face size", nullptr, size(kPskFaceChunk),
       "PSK parse failed: 157\n       model.psk: chunk 4 FACE0000 has records of 13 bytes, expected 12\n"},
      {"negative face count", nullptr, count(kPskFaceChunk, -5),
       "PSK parse failed: 161\n       model.psk: chunk 4 FACE0000 has a negative record count -5\n"},
      {"face corner 1", [](PskFile* f) { f->faces[0].wedge[0] = 3; }, nullptr,
       "PSK parse failed: 165\n       model.psk: chunk 4 FACE0000 record 0: wedge index 3 of corner 1 is not below the "
       "wedge count 3\n"},
      {"face corner 2", [](PskFile* f) { f->faces[0].wedge[1] = 3; }, nullptr,
       "PSK parse failed: 166\n       model.psk: chunk 4 FACE0000 record 0: wedge index 3 of corner 2 is not below the "
       "wedge count 3\n"},
      {"face corner 3", [](PskFile* f) { f->faces[0].wedge[2] = 65535; }, nullptr,
       "PSK parse failed: 167\n       model.psk: chunk 4 FACE0000 record 0: wedge index 65535 of corner 3 is not below "
       "the wedge count 3\n"},
      {"material id", nullptr, id(kPskMaterialChunk, 0),
       "[2] Warning: model.psk: chunk 5 XATT0000 with 1 record skipped: unknown chunk\nPSK parse failed: 172\n       "
       "model.psk: the file has no MATT0000 chunk\n"},
      {"material size", nullptr, size(kPskMaterialChunk),
       "PSK parse failed: 173\n       model.psk: chunk 5 MATT0000 has records of 13 bytes, expected 88\n"},
      {"negative material count", nullptr, count(kPskMaterialChunk, -1),
       "PSK parse failed: 177\n       model.psk: chunk 5 MATT0000 has a negative record count -1\n"},
      // Both indices are bad: the wedges are checked first.
      {"wedge material",
       [](PskFile* f) {
         f->wedges[1].material = 1;
         f->faces[0].material = 1;
       },
       nullptr,
       "PSK parse failed: 185\n       model.psk: chunk 3 VTXW0000 record 1: material index 1 is not below the material "
       "count 1\n"},
      {"face material", [](PskFile* f) { f->faces[0].material = 1; }, nullptr,
       "PSK parse failed: 190\n       model.psk: chunk 4 FACE0000 record 0: material index 1 is not below the material "
       "count 1\n"},
      {"bone id", nullptr, id(kPskBoneChunk, 7),
       "[2] Warning: model.psk: chunk 6 REFSKELX with 2 records skipped: unknown chunk\nPSK parse failed: 195\n       "
       "model.psk: the file has no REFSKELT chunk\n"},
      {"bone size", nullptr, size(kPskBoneChunk),
       "PSK parse failed: 196\n       model.psk: chunk 6 REFSKELT has records of 13 bytes, expected 120\n"},
      {"negative bone count", nullptr, count(kPskBoneChunk, -1),
       "PSK parse failed: 200\n       model.psk: chunk 6 REFSKELT has a negative record count -1\n"},
      {"root parent at the bone count", [](PskFile* f) { f->bones[0].parent = 2; }, nullptr,
       "PSK parse failed: 204\n       model.psk: chunk 6 REFSKELT record 0: parent index 2 is not below the bone count "
       "2\n"},
      {"parent at the bone count", [](PskFile* f) { f->bones[1].parent = 2; }, nullptr,
       "PSK parse failed: 204\n       model.psk: chunk 6 REFSKELT record 1: parent index 2 is not below the bone count "
       "2\n"},
      {"parent is the bone itself", [](PskFile* f) { f->bones[1].parent = 1; }, nullptr,
       "PSK parse failed: 205\n       model.psk: chunk 6 REFSKELT record 1: parent index 1 does not come before the "
       "bone\n"},
      {"negative parent after the root", [](PskFile* f) { f->bones[1].parent = -1; }, nullptr,
       "PSK parse failed: 205\n       model.psk: chunk 6 REFSKELT record 1: parent index -1 does not come before the "
       "bone\n"},
      {"weight size", nullptr, size(kPskWeightChunk),
       "PSK parse failed: 211\n       model.psk: chunk 7 RAWWEIGHTS has records of 13 bytes, expected 12\n"},
      {"negative weight count", nullptr, count(kPskWeightChunk, -1),
       "PSK parse failed: 215\n       model.psk: chunk 7 RAWWEIGHTS has a negative record count -1\n"},
      {"weight count beyond the file", nullptr, count(kPskWeightChunk, 3),
       "PSK load failed\n       model.psk: chunk 7 RAWWEIGHTS announces 3 records of 12 bytes each, but the file ends "
       "24 bytes after its header\n"},
      // Bone and point are both bad: the bone is checked first.
      {"weight bone",
       [](PskFile* f) {
         f->weights[1].bone = 2;
         f->weights[1].point = 2;
       },
       nullptr,
       "PSK parse failed: 221\n       model.psk: chunk 7 RAWWEIGHTS record 1: bone index 2 is not below the bone count "
       "2\n"},
      {"weight point", [](PskFile* f) { f->weights[1].point = 2; }, nullptr,
       "PSK parse failed: 222\n       model.psk: chunk 7 RAWWEIGHTS record 1: point index 2 is not below the point "
       "count 2\n"},
      {"zero weight", [](PskFile* f) { f->weights[0].weight = 0.0f; }, nullptr,
       "PSK parse failed: 223\n       model.psk: chunk 7 RAWWEIGHTS record 0: weight 0 is not above 0\n"},
      {"negative weight", [](PskFile* f) { f->weights[0].weight = -0.5f; }, nullptr,
       "PSK parse failed: 223\n       model.psk: chunk 7 RAWWEIGHTS record 0: weight -0.5 is not above 0\n"},
      {"NaN weight", [](PskFile* f) { f->weights[0].weight = kNaN; }, nullptr,
       "PSK parse failed: 223\n       model.psk: chunk 7 RAWWEIGHTS record 0: weight nan is not above 0\n"},
      {"weight above one", [](PskFile* f) { f->weights[1].weight = std::nextafter(1.0f, 2.0f); }, nullptr,
       "PSK parse failed: 224\n       model.psk: chunk 7 RAWWEIGHTS record 1: weight 1.00000012 is above 1\n"},
      {"last weight record cut short", nullptr, [](Bytes* b, O) { b->pop_back(); },
       "PSK load failed\n       model.psk: chunk 7 RAWWEIGHTS announces 2 records of 12 bytes each, but the file ends "
       "23 bytes after its header\n"},
      // Files of newer exporters.
      {"second point chunk",
       [](PskFile* f) {
         // Listing the points chunk twice writes it again as chunk 8. The duplicate is reported
         // together with the chunk number of the first one.
         f->order = {kPskPointChunk, kPskWedgeChunk,  kPskFaceChunk, kPskMaterialChunk,
                     kPskBoneChunk,  kPskWeightChunk, kPskPointChunk};
       },
       nullptr,
       "PSK load failed\n       model.psk: chunk 8 PNTS0000: a second PNTS0000 chunk (the first is chunk 2)\n"},
      {"faces in both forms",
       [](PskFile* f) {
         // A FACE3200 chunk with no records still conflicts with the FACE0000 chunk already
         // present, because the two face forms count as one kind.
         f->others = {{"FACE3200", 18, 0}};
       },
       nullptr, "PSK load failed\n       model.psk: chunk 8 FACE3200: a second face chunk (the first is chunk 4)\n"},
      {"wide face size", [](PskFile* f) { f->faceLayout = PskFaceLayout::kWide; }, size(kPskFaceChunk),
       "PSK parse failed: 157\n       model.psk: chunk 4 FACE3200 has records of 13 bytes, expected 18\n"},
      {"wide face corner 3",
       [](PskFile* f) {
         // The wide layout writes the faces as FACE3200 with wider wedge indices, so the same
         // corner check must see the full value.
         f->faceLayout = PskFaceLayout::kWide;
         f->faces[0].wedge[2] = 0x10000;  // its low 16 bits would name wedge 0, which exists
       },
       nullptr,
       "PSK parse failed: 167\n       model.psk: chunk 4 FACE3200 record 0: wedge index 65536 of corner 3 is not below "
       "the wedge count 3\n"},
      {"normals cut short",
       [](PskFile* f) {
         // One normal per point. Dropping the last byte leaves 23 of the 24 bytes the VTXNORMS
         // chunk announces.
         f->normals = {{0, 0, 1}, {0, 0, 1}};
       },
       [](Bytes* b, O) { b->pop_back(); },
       "PSK load failed\n       model.psk: chunk 8 VTXNORMS announces 2 records of 12 bytes each, but the file ends 23 "
       "bytes after its header\n"},
      {"unknown chunk cut short before the bones",
       [](PskFile* f) {
         // The unknown chunk is written as chunk 6, and bones and weights are left out, so the
         // dropped byte is in its single 4-byte record. The load fails there, before the missing
         // bones could be reported.
         f->others = {{"ZZZZ", 4, 1}};
         f->order = {kPskPointChunk, kPskWedgeChunk, kPskFaceChunk, kPskMaterialChunk, kPskOtherChunk};
       },
       [](Bytes* b, O) { b->pop_back(); },
       "PSK load failed\n       model.psk: chunk 6 ZZZZ announces 1 records of 4 bytes each, but the file ends 3 bytes "
       "after its header\n"},
      {"unknown chunk with a negative size",
       [](PskFile* f) {
         // Put first, the unknown chunk is chunk 2. A negative record size in an unknown chunk is
         // a load failure, not a skip.
         f->others = {{"ZZZZ", 4, 1}};
         f->order = {kPskOtherChunk,    kPskPointChunk, kPskWedgeChunk, kPskFaceChunk,
                     kPskMaterialChunk, kPskBoneChunk,  kPskWeightChunk};
       },
       [](Bytes* b, O o) { SetSize(b, o.chunk[kPskOtherChunk], -4); },
       "PSK load failed\n       model.psk: chunk 2 ZZZZ announces 1 records of -4 bytes each, but the file ends 632 "
       "bytes after its header\n"},
      {"no bone chunk",
       [](PskFile* f) {
         // Bones and weights are both left out, but only the missing REFSKELT chunk is reported.
         f->order = {kPskPointChunk, kPskWedgeChunk, kPskFaceChunk, kPskMaterialChunk};
       },
       nullptr, "PSK parse failed: 195\n       model.psk: the file has no REFSKELT chunk\n"},
      {"extended wedge point at the point count",
       [](PskFile* f) {
         // 65537 points take indices past 16 bits, so the extended wedge layout is used to carry
         // them. Index 65537 equals the point count, one past the last point.
         ManyPoints(f, 65537);
         f->wedgeLayout = PskWedgeLayout::kExtended;
         f->wedges[1].point = 65537;
       },
       nullptr,
       "PSK parse failed: 151\n       model.psk: chunk 3 VTXW0000 record 1: point index 65537 is not below the point "
       "count 65537\n"},
      {"wedge material above 255",
       [](PskFile* f) {
         // With 300 materials, 256 passes the material count check. It fails only on the 255
         // limit, the largest material index a face can name.
         ManyMaterials(f, 300);
         f->wedgeLayout = PskWedgeLayout::kExtended;
         f->wedges[2].material = 256;
       },
       nullptr,
       "PSK parse failed: 185\n       model.psk: chunk 3 VTXW0000 record 2: material index 256 is above 255, the "
       "largest a face can name\n"},
  };
}

// Each case starts from a fresh MinimalModel, applies its hooks in order and imports with no
// options. It needs exit status 1, the exact output from the banner on and no container.
TEST(ImportPskErrors, EachRejectionHasItsMessageAndWritesNothing) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.what);
    PskFile model = MinimalModel();
    if (bad.changeModel) bad.changeModel(&model);
    PskChunkOffsets offsets;
    Bytes bytes = PskFileBytes(model, &offsets);
    if (bad.changeBytes) bad.changeBytes(&bytes, offsets);
    ImportRun run = RunImport(bytes, "");
    EXPECT_EQ(run.process.status, 1);
    EXPECT_EQ(run.process.output.substr(run.process.output.find(kImportBanner)),
              std::string(kImportBanner) + bad.message);
    EXPECT_FALSE(run.written);
  }
}

// Inputs at the edge of the checks that must pass.
TEST(ImportPskErrors, AcceptedEdgeCases) {
  // Same hooks as BadFile, without a message: these inputs must import.
  struct GoodFile {
    const char* what;
    std::function<void(PskFile*)> changeModel;
    std::function<void(Bytes*, const PskChunkOffsets&)> changeBytes;
  };
  // The root's parent may be any negative value, yet a root parent at the bone count is still
  // rejected (code 204 above). Only the first eight id bytes are compared. The header chunk's size
  // and count are not read.
  const GoodFile cases[] = {
      {"root parent -1", [](PskFile* f) { f->bones[0].parent = -1; }, nullptr},
      {"root parent far below zero", [](PskFile* f) { f->bones[0].parent = -1000; }, nullptr},
      {"weight of exactly one", [](PskFile* f) { f->weights[0].weight = 1.0f; }, nullptr},
      {"id bytes after the first eight differ", nullptr,
       [](Bytes* b, const PskChunkOffsets& o) { SetId(b, o.chunk[kPskPointChunk], 8, 'Z'); }},
      {"header record size and count are ignored", nullptr,
       [](Bytes* b, const PskChunkOffsets& o) {
         SetSize(b, o.chunk[kPskHeaderChunk], -7);
         SetCount(b, o.chunk[kPskHeaderChunk], 99);
       }},
      {"bytes after the weights are ignored", nullptr,
       [](Bytes* b, const PskChunkOffsets&) {
         // Eight trailing bytes, fewer than a 32-byte chunk header, are ignored.
         b->insert(b->end(), {'E', 'X', 'T', 'R', 'A', 0, 0, 0});
       }},
  };
  // Success means exit status 0 and a written container. The output is printed when the status
  // differs.
  for (const GoodFile& good : cases) {
    SCOPED_TRACE(good.what);
    PskFile model = MinimalModel();
    if (good.changeModel) good.changeModel(&model);
    PskChunkOffsets offsets;
    Bytes bytes = PskFileBytes(model, &offsets);
    if (good.changeBytes) good.changeBytes(&bytes, offsets);
    ImportRun run = RunImport(bytes, "");
    EXPECT_EQ(run.process.status, 0) << run.process.output;
    EXPECT_TRUE(run.written);
  }
}

// One import line run through a whole script. types lists the top-level resource types in the
// order they are written, and stays empty for failures.
struct CommandCase {
  const char* what;
  std::string arguments;  // after the command word
  int status;
  std::string tail;                // what the run prints from the plug-in's banner on
  std::vector<std::string> types;  // top-level resource types written
};

TEST(ImportPskCommand, OptionsAndScriptErrors) {
  const std::string banner = kImportBanner;
  // Printed after the bare heading whenever the first argument is not a string in double quotes.
  const std::string expectedPath = "       expected the input file's name in double quotes\n";
  // Option words match in any case, and NoMesh with NoSkeleton is rejected. Unknown words only
  // warn and other tokens are passed over. Name may appear more than once, and each occurrence
  // prints its value.
  const CommandCase cases[] = {
      {"noskeleton", "\"model.psk\" noskeleton", 0, banner, {"3DPoints", "TriangleMesh"}},
      {"nomesh, any case", "\"model.psk\" NOMESH", 0, banner, {"AX3Skeleton"}},
      {"both", "\"model.psk\" NoMesh noskeleton", 1,
       banner + "       NoMesh and NoSkeleton can not be combined\n", {}},
      {"later name wins, other tokens passed over, unknown words warned",
       "\"model.psk\" name : \"a\" 12 other name : \"b\" noskeletn", 0,
       banner + "       Name: a\n[2] Warning: unknown option other ignored\n       Name: b\n"
                "[2] Warning: unknown option noskeletn ignored\n",
       {"AX3Skeleton", "3DPoints", "TriangleMesh"}},
      {"name without string at the line end", "\"model.psk\" name :", 1, banner + "[2] Syntax error\n", {}},
      {"path is a word", "model.psk", 1, "   --- Import PSK\n[2] Unexpected token type\n" + expectedPath, {}},
      {"no arguments", "", 1, "   --- Import PSK\n[2] Unexpected token type\n" + expectedPath, {}},
      {"name without colon", "\"model.psk\" name \"a\"", 1, banner + "[2] Syntax error\n", {}},
      {"name without string", "\"model.psk\" name : a", 1, banner + "[2] Syntax error\n", {}},
  };
  // The same model bytes serve every case. Each case gets a new ScratchDir, so no container from
  // an earlier case can be found.
  PskFile model = MinimalModel();
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    // RunImport puts the options after a fixed path; these cases need the whole line.
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("model.psk"), PskFileBytes(model)));
    // project names the container, importpsk gets the case's whole argument text, and finish
    // writes the container.
    ASSERT_TRUE(WriteFileText(dir.File("script.txt"), "project \"out.omdl\"\nimportpsk " + c.arguments + "\nfinish\n"));
    ProcessResult result = RunProgram({BuiltProgram("omedia"), "script.txt"}, dir.path());
    EXPECT_EQ(result.status, c.status);
    // Searches for the bare heading rather than kImportBanner, because the path errors print only
    // this heading before failing.
    size_t at = result.output.find("   --- Import PSK\n");
    ASSERT_NE(at, std::string::npos) << result.output;
    // On success only the expected prefix is compared, since the import goes on printing after it.
    // On failure the whole rest of the output must match.
    if (c.status == 0) {
      EXPECT_EQ(result.output.substr(at, c.tail.size()), c.tail);
    } else {
      EXPECT_EQ(result.output.substr(at), c.tail);
    }
    Bytes container;
    bool written = ReadFileBytes(dir.File("out.omdl"), &container);
    // The container must exist exactly when the script succeeded.
    EXPECT_EQ(written, c.status == 0);
    if (!written) continue;
    ContainerView view;
    std::string error;
    ASSERT_TRUE(ReadContainer(container, &view, &error)) << error;
    // MinimalModel has one material, so one TriangleMesh. The order follows the writer: skeleton
    // first, then points, then the mesh sections.
    std::vector<std::string> types;
    for (const ContainerRecord& r : view.resources) types.push_back(r.type);
    EXPECT_EQ(types, c.types);
  }
}

// The skeleton-less import still names the model as the deformation's skeleton.
TEST(ImportPskCommand, NoSkeletonKeepsTheSkeletonReference) {
  // With noskeleton only the points and the mesh are written. The points' one child is the
  // deformation, whose data begins with the model name as an optional string reference.
  ImportRun run = RunImport(PskFileBytes(MinimalModel()), "name : \"m\" noskeleton");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  ASSERT_EQ(run.container.resources.size(), 2u);
  ASSERT_EQ(run.container.resources[0].children.size(), 1u);
  DataReader deform(run.container, run.container.resources[0].children[0].data);
  EXPECT_EQ(deform.OptionalString(), "m");
}

// A path that cannot be opened fails in the loader after the Input line is printed, with status 1
// and no container.
TEST(ImportPskCommand, MissingFileIsReportedByTheLoader) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileText(dir.File("script.txt"), "project \"out.omdl\"\nimportpsk \"absent.psk\"\nfinish\n"));
  ProcessResult result = RunProgram({BuiltProgram("omedia"), "script.txt"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("       Input: absent.psk\nCould not open absent.psk\n"), std::string::npos)
      << result.output;
  EXPECT_FALSE(FileExists(dir.File("out.omdl")));
}

}  // namespace
