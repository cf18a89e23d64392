// The DPM reader and the whole-model writer: golden bytes worked out by
// hand, write-then-read round trips, parts stored in another order, every
// truncation and each rejection with the smallest file that shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_order.h"
#include "dpm_checks.h"
#include "dpm_format.h"
#include "dpm_model_writer.h"
#include "dpm_reader.h"

namespace om::dpm {
namespace {

using Bytes = std::vector<uint8_t>;

Influence MakeInfluence(float x, float y, float z, float weight, uint32_t bone) {
  Influence influence;
  influence.origin[0] = x * weight;
  influence.origin[1] = y * weight;
  influence.origin[2] = z * weight;
  influence.weight = weight;
  influence.normal[0] = weight;
  influence.bone = bone;
  return influence;
}

BonePose Translation(float x, float y, float z) {
  BonePose pose;
  pose.m[0][3] = x;
  pose.m[1][3] = y;
  pose.m[2][3] = z;
  return pose;
}

// Two bones ("root", "tip" below it), one mesh "skin" of three vertices
// (1, 2 and 1 influences) and one triangle, two frames.
// Offsets: bones 80, vertices 160 (3 * 4 + 4 * 32 = 140), texture
// coordinates 300, indices 324, group ids 336, poses 340 and 436, frame
// table 532, mesh table 668, file size 724.
Model SmallModel() {
  Model model;
  model.header.bounds.mins[2] = -1.0f;
  model.header.bounds.maxs[2] = 2.0f;
  model.header.bounds.allRadius = 2.0f;
  model.bones = {BoneRecord{"root", -1, 0}, BoneRecord{"tip", 0, 0}};
  Mesh mesh;
  mesh.entry.shader = "skin";
  mesh.influences = {MakeInfluence(0, 0, 0, 1.0f, 0), MakeInfluence(1, 0, 0, 0.5f, 0),
                     MakeInfluence(1, 0, 0, 0.5f, 1), MakeInfluence(0, 1, 0, 1.0f, 1)};
  mesh.firstInfluence = {0, 1, 3, 4};
  mesh.textureCoordinates = {0, 0, 1, 0, 0.5f, 1};
  mesh.indices = {1, 0, 2};
  mesh.groupIds = {0};
  model.meshes.push_back(mesh);
  Frame reference;
  reference.entry.name = kReferenceFrameName;
  reference.poses = {BonePose(), Translation(0, 0, 1)};
  Frame lifted;
  lifted.entry.name = "lift_0";
  lifted.entry.bounds.maxs[2] = 2.0f;
  lifted.poses = {BonePose(), Translation(0, 0, 2)};
  model.frames = {reference, lifted};
  return model;
}

std::string Read(const Bytes& bytes, Model* model) {
  // An exactly sized copy, so a read past the end is caught by the sanitizer.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  ReadError error;
  if (ReadModel(exact.get(), bytes.size(), model, &error)) return "";
  return error.Message();
}

TEST(DpmModelWriter, GoldenBytes) {
  const Bytes d = WriteModel(SmallModel());
  ASSERT_EQ(d.size(), 724u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data()), 16), std::string("DARKPLACESMODEL\0", 16));
  const uint32_t header[] = {2, 724};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bytes::LoadU32BE(&d[16 + 4 * i]), header[i]);
  EXPECT_EQ(bytes::LoadF32BE(&d[32]), -1.0f);  // mins z
  EXPECT_EQ(bytes::LoadF32BE(&d[44]), 2.0f);   // maxs z
  const uint32_t counts[] = {2, 1, 2, 80, 668, 532};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes::LoadU32BE(&d[56 + 4 * i]), counts[i]) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[120])), "tip");
  EXPECT_EQ(bytes::LoadU32BE(&d[112]), 0xFFFFFFFFu);  // root's parent
  EXPECT_EQ(bytes::LoadU32BE(&d[152]), 0u);           // tip's parent
  EXPECT_EQ(bytes::LoadU32BE(&d[160]), 1u);           // vertex 0: one influence
  EXPECT_EQ(bytes::LoadU32BE(&d[196]), 2u);           // vertex 1: two
  EXPECT_EQ(bytes::LoadF32BE(&d[200]), 0.5f);         // its first origin x, scaled
  EXPECT_EQ(bytes::LoadU32BE(&d[260]), 1u);           // its second influence's bone
  EXPECT_EQ(bytes::LoadU32BE(&d[264]), 1u);           // vertex 2: one influence
  EXPECT_EQ(bytes::LoadF32BE(&d[316]), 0.5f);         // u of vertex 2
  EXPECT_EQ(bytes::LoadU32BE(&d[324]), 1u);           // triangle as stored
  EXPECT_EQ(bytes::LoadF32BE(&d[340 + 48 + 44]), 1.0f);  // reference frame, tip's z translation
  EXPECT_EQ(bytes::LoadF32BE(&d[436 + 48 + 44]), 2.0f);  // lift_0
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[600])), "lift_0");
  EXPECT_EQ(bytes::LoadU32BE(&d[600 + 64]), 436u);    // its pose block
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[668])), "skin");
  const uint32_t mesh[] = {3, 1, 160, 300, 324, 336};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes::LoadU32BE(&d[700 + 4 * i]), mesh[i]) << i;
}

TEST(DpmReader, WriteThenReadGivesTheModelBack) {
  const Model original = SmallModel();
  const Bytes bytes = WriteModel(original);
  Model model;
  ASSERT_EQ(Read(bytes, &model), "");
  EXPECT_EQ(model.header.fileSize, 724u);
  EXPECT_EQ(model.header.bounds.mins[2], -1.0f);
  ASSERT_EQ(model.bones.size(), 2u);
  EXPECT_EQ(model.bones[1].name, "tip");
  EXPECT_EQ(model.bones[1].parent, 0);
  ASSERT_EQ(model.meshes.size(), 1u);
  const Mesh& mesh = model.meshes[0];
  EXPECT_EQ(mesh.entry.shader, "skin");
  EXPECT_EQ(mesh.firstInfluence, original.meshes[0].firstInfluence);
  ASSERT_EQ(mesh.influences.size(), 4u);
  EXPECT_EQ(mesh.influences[2].bone, 1u);
  EXPECT_EQ(mesh.influences[2].origin[0], 0.5f);
  EXPECT_EQ(mesh.textureCoordinates, original.meshes[0].textureCoordinates);
  EXPECT_EQ(mesh.indices, original.meshes[0].indices);
  ASSERT_EQ(model.frames.size(), 2u);
  EXPECT_EQ(model.frames[1].entry.name, "lift_0");
  EXPECT_EQ(model.frames[1].poses[1].m[2][3], 2.0f);
  EXPECT_EQ(WriteModel(model), bytes);
  EXPECT_TRUE(CheckModel(model).findings.empty());
}

// The same parts in another order: tables first, then bones, pose blocks and
// each mesh's blocks backwards. The reader follows the offsets.
TEST(DpmReader, PartsInAnyOrder) {
  const Model original = SmallModel();
  const Bytes canonical = WriteModel(original);
  Model read;
  ASSERT_EQ(Read(canonical, &read), "");
  Bytes moved(canonical.size());
  Header header = read.header;
  uint32_t at = kHeaderSize;
  header.meshesOffset = at;
  at += kMeshEntrySize;
  header.framesOffset = at;
  at += 2 * kFrameEntrySize;
  header.bonesOffset = at;
  at += 2 * kBoneRecordSize;
  for (size_t b = 0; b < 2; ++b)
    StoreBoneRecord(&moved[header.bonesOffset + b * kBoneRecordSize], read.bones[b].name.data(),
                    read.bones[b].name.size(), read.bones[b].parent, 0);
  for (size_t f = 2; f-- > 0;) {  // the second frame's poses first
    for (size_t b = 0; b < 2; ++b) StoreBonePose(&moved[at + b * kBonePoseSize], read.frames[f].poses[b].m);
    StoreFrameEntry(&moved[header.framesOffset + f * kFrameEntrySize], read.frames[f].entry.name.data(),
                    read.frames[f].entry.name.size(), read.frames[f].entry.bounds, at);
    at += 2 * kBonePoseSize;
  }
  const Mesh& mesh = read.meshes[0];
  MeshEntry entry = mesh.entry;
  entry.groupIdsOffset = at;
  bytes::StoreU32BE(&moved[at], 0);
  at += 4;
  entry.indicesOffset = at;
  for (uint32_t index : mesh.indices) bytes::StoreU32BE(&moved[at], index), at += 4;
  entry.textureCoordinatesOffset = at;
  for (float value : mesh.textureCoordinates) bytes::StoreF32BE(&moved[at], value), at += 4;
  entry.verticesOffset = at;
  for (uint32_t v = 0; v < 3; ++v) {
    bytes::StoreU32BE(&moved[at], mesh.firstInfluence[v + 1] - mesh.firstInfluence[v]);
    at += 4;
    for (uint32_t j = mesh.firstInfluence[v]; j < mesh.firstInfluence[v + 1]; ++j, at += kInfluenceSize)
      StoreInfluence(&moved[at], mesh.influences[j]);
  }
  ASSERT_EQ(at, moved.size());
  StoreMeshEntry(&moved[header.meshesOffset], entry.shader.data(), entry.shader.size(), entry);
  StoreHeader(moved.data(), header);
  ASSERT_NE(moved, canonical);

  Model model;
  ASSERT_EQ(Read(moved, &model), "");
  EXPECT_EQ(WriteModel(model), canonical);
}

// Every prefix of a valid file, with its file size field made to agree, so
// the cut is found in the parts and not by the size check alone.
TEST(DpmReader, EveryTruncationIsRefused) {
  const Bytes whole = WriteModel(SmallModel());
  for (size_t size = 0; size < whole.size(); ++size) {
    Bytes cut(whole.begin(), whole.begin() + size);
    if (size >= kHeaderSize) bytes::StoreU32BE(&cut[kHeaderFileSizeOffset], static_cast<uint32_t>(size));
    Model model;
    EXPECT_NE(Read(cut, &model), "") << size;
  }
}

TEST(DpmReader, EachRejectionWithItsMessage) {
  const Bytes whole = WriteModel(SmallModel());
  auto patched = [&](size_t offset, uint32_t value) {
    Bytes bytes = whole;
    bytes::StoreU32BE(&bytes[offset], value);
    return bytes;
  };
  Bytes badId = whole;
  badId[0] = 'd';
  Bytes trailing = whole;
  trailing.push_back(0);
  // A second mesh entry that uses the first mesh's blocks again: the parts
  // then add up to more than the file.
  Bytes sharedBlocks = whole;
  sharedBlocks.insert(sharedBlocks.end(), whole.begin() + 668, whole.end());
  bytes::StoreU32BE(&sharedBlocks[20], static_cast<uint32_t>(sharedBlocks.size()));
  bytes::StoreU32BE(&sharedBlocks[60], 2);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"short", Bytes(whole.begin(), whole.begin() + 79), "shorter than a DPM header (79 bytes) (at byte 0)"},
      {"id", badId, "not a DPM model (no DARKPLACESMODEL id) (at byte 0)"},
      {"type", patched(16, 1), "DPM type 1, only type 2 is read (at byte 16)"},
      {"trailing byte", trailing, "the header gives a file size of 724 bytes, the file has 725 (at byte 20)"},
      // Named at the header field that holds the offset, a byte inside the file.
      {"bones past the end", patched(68, 725),
       "bone records start at byte 725, past the end of the file (724 bytes) (at byte 68)"},
      {"vertices past the end", patched(708, 9999),
       "mesh 0 vertices start at byte 9999, past the end of the file (724 bytes) (at byte 708)"},
      {"poses past the end", patched(596, 9999),
       "frame 0 bone poses start at byte 9999, past the end of the file (724 bytes) (at byte 596)"},
      {"too many bones", patched(56, 17),
       "bone records: 17 of 40 bytes do not fit in the 644 bytes that remain (at byte 80)"},
      {"vertex count", patched(700, 0xFFFFFFFF),
       "mesh 0: 4294967295 vertices do not fit in the 564 bytes that remain (at byte 160)"},
      {"influence count", patched(196, 1000),
       "mesh 0 vertex 1: 1000 influences do not fit in the 524 bytes that remain (at byte 196)"},
      {"frame count", patched(64, 0x40000000),
       "frame table: 1073741824 of 68 bytes do not fit in the 192 bytes that remain (at byte 532)"},
      // Found at the first pose block, the first part that no longer fits.
      {"shared blocks", sharedBlocks, "parts overlap: together they are larger than the file (at byte 340)"},
      {"triangles past the end", patched(716, 723),
       "mesh 0 triangles: 1 of 12 bytes do not fit in the 1 bytes that remain (at byte 723)"},
  };
  for (const Case& c : cases) {
    Model model;
    EXPECT_EQ(Read(c.bytes, &model), c.message) << c.name;
  }
}

TEST(DpmReader, LooksLikeDpmNeedsTheWholeId) {
  const Bytes whole = WriteModel(SmallModel());
  EXPECT_TRUE(LooksLikeDpm(whole.data(), 16));
  EXPECT_FALSE(LooksLikeDpm(whole.data(), 15));
  const uint8_t container[] = "OXPMedia\0\0\0\1\0\0\0\0";
  EXPECT_FALSE(LooksLikeDpm(container, 16));
}

// Each engine check, provoked by one change to the small model.
TEST(DpmChecks, EachViolationIsFound) {
  struct Case {
    const char* name;
    void (*change)(Model*);
    const char* text;
  } cases[] = {
      {"parent", [](Model* m) { m->bones[1].parent = 1; }, "bone 1 \"tip\": parent 1 is not below the bone's index"},
      {"index", [](Model* m) { m->meshes[0].indices[2] = 3; },
       "mesh 0 triangle 0: vertex index 3 is not below the vertex count 3"},
      {"bone", [](Model* m) { m->meshes[0].influences[3].bone = 2; },
       "mesh 0 vertex 2: bone 2 is not below the bone count 2"},
      {"weights", [](Model* m) { m->meshes[0].influences[2].weight = 0.25f; },
       "mesh 0 vertex 1: weights sum to 0.75, not 1"},
      {"zero matrix", [](Model* m) { m->frames[1].poses[0] = BonePose{{{0}}}; },
       "frame 1 \"lift_0\": bone 0 has an all-zero matrix"},
  };
  for (const Case& c : cases) {
    Model model = SmallModel();
    c.change(&model);
    const CheckReport report = CheckModel(model);
    ASSERT_EQ(report.findings.size(), 1u) << c.name;
    EXPECT_EQ(report.findings[0].text, c.text);
  }
  // A weight sum just inside the tolerance passes.
  Model model = SmallModel();
  model.meshes[0].influences[2].weight = 0.509f;
  EXPECT_TRUE(CheckModel(model).findings.empty());
}

TEST(DpmChecks, FindingsShownPerKindAreCapped) {
  Model model = SmallModel();
  model.meshes[0].indices.assign(3 * 40, 7);
  model.meshes[0].groupIds.assign(40, 0);
  const CheckReport report = CheckModel(model);
  EXPECT_EQ(report.findings.size(), kFindingsShownPerKind);
  EXPECT_EQ(report.counts[static_cast<int>(Violation::kTriangleIndexTooLarge)], 120u);
  EXPECT_FALSE(report.Drawable());
}

}  // namespace
}  // namespace om::dpm
