// LoadMeshGroup with each load flag, the normal and tangent forms, the
// rejections, and LinkSkeleton's name matching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "animation_pack.h"
#include "assembled_model.h"
#include "mesh_group.h"
#include "model_spec.h"
#include "skeleton.h"

namespace ORVA {
namespace {

using testing::Bytes;
using testing::ModelSpec;

// The loaded group, or none with the error in *error.
std::unique_ptr<MeshGroup> Load(const Bytes& container, uint32_t flags, const char* name = nullptr,
                                om::Error* error = nullptr) {
  Loaded<MeshGroup> loaded = LoadMeshGroup(container.data(), static_cast<uint32_t>(container.size()), name, flags);
  if (loaded.Ok()) return std::move(loaded.Value());
  if (error) *error = loaded.Failure();
  return nullptr;
}

// An error's first line, record and reason, for comparing them at once.
std::string WhatRecordWhy(const om::Error& error) {
  return error.what + " | " + error.where.record + " | " + error.why;
}

// The two-bone mesh with a second texture "decal" and a tangent object under the first.
ModelSpec WithTangents(const char* type, const Bytes& records) {
  ModelSpec model = testing::TwoBoneModel();
  testing::MeshSpec& mesh = model.meshes[0];
  mesh.textures[0].extraChildren.push_back(testing::ObjectSpec{type, std::nullopt, std::nullopt, records, {}});
  mesh.textures.push_back(testing::TextureSpec{"decal", std::nullopt, {}});
  return model;
}

TEST(MeshGroupLoader, ConverterFlagsLoadEverythingButTangents) {
  const Bytes container = testing::BuildContainer(WithTangents("TangentVectors", testing::FloatValues(std::vector<float>(18, 1.0f))));
  auto group = Load(container, kConverterMeshLoadFlags);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->PointCount(), 3u);
  EXPECT_EQ(group->points[1].z, 9.0f);
  EXPECT_EQ(group->points[1].w, 1.0f);
  EXPECT_EQ(group->skeletonName, "two");
  ASSERT_EQ(group->BlendCount(), 2u);
  EXPECT_EQ(group->blendFirstWeight[1], 1u);
  EXPECT_EQ(group->blendWeightCount[1], 2u);
  // Weights blend after blend, each blend sorted by descending weight.
  ASSERT_EQ(group->weights.Count(), 3u);
  EXPECT_EQ(group->weights[1].binding, 0u);
  EXPECT_EQ(group->weights[1].weight, 0.75f);
  EXPECT_EQ(group->weights[1].blend, 1u);
  EXPECT_EQ(group->weights[2].binding, 1u);
  ASSERT_EQ(group->MeshCount(), 1u);
  const Mesh& mesh = group->GetMesh(0);
  EXPECT_EQ(mesh.group, group.get());
  EXPECT_EQ(mesh.blendIndices[2], 1u);
  EXPECT_EQ(mesh.positions[2].x, 2.0f);
  EXPECT_TRUE(mesh.HasNormals());
  EXPECT_EQ(mesh.normals[1].x, 1.0f);
  EXPECT_EQ(mesh.normals[1].w, 0.0f);
  ASSERT_EQ(mesh.LayerCount(), 2u);
  EXPECT_EQ(mesh.layers[0].name, "skin");
  EXPECT_EQ(mesh.layers[0].flags, static_cast<uint32_t>(kLayerHasTextureCoordinates));
  EXPECT_EQ(mesh.layers[0].textureCoordinates[2].u, 0.5f);
  EXPECT_EQ(mesh.layers[1].name, "decal");
  EXPECT_EQ(mesh.layers[1].flags, 0u);
  EXPECT_EQ(mesh.layers[0].mesh, &mesh);
}

TEST(MeshGroupLoader, FlagsLeaveOutWhatWasNotAskedFor) {
  const Bytes container = testing::BuildContainer(WithTangents("TangentVectors", testing::FloatValues(std::vector<float>(18, 1.0f))));
  auto bare = Load(container, 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->blendFirstWeight.Count(), 0u);
  EXPECT_EQ(bare->weights.Count(), 3u);
  EXPECT_EQ(bare->GetMesh(0).positions.Count(), 0u);
  EXPECT_EQ(bare->GetMesh(0).normals.Count(), 0u);
  EXPECT_EQ(bare->GetMesh(0).LayerCount(), 0u);

  // 0x40: one layer only; 0x08 without 0x10: no coordinates.
  auto first = Load(container, kLoadTextures | kLoadFirstTextureOnly);
  ASSERT_EQ(first->GetMesh(0).LayerCount(), 1u);
  EXPECT_EQ(first->GetMesh(0).layers[0].name, "skin");
  EXPECT_EQ(first->GetMesh(0).layers[0].textureCoordinates.Count(), 0u);

  // 0x01 without 0x04 reads no tangent frame.
  auto noNormals = Load(container, kLoadTextures | kLoadTangentFrames);
  EXPECT_EQ(noNormals->GetMesh(0).layers[0].tangents.Count(), 0u);
}

TEST(MeshGroupLoader, TangentFramesInTheirThreeForms) {
  const uint32_t flags = kLoadTextures | kLoadNormals | kLoadTangentFrames;
  // Full form, vertex 1 (normal (1, 0, 0)): T = (0, 1, 0), B = (0, 0, 2):
  // handedness (N x T) . B = (0, 0, 1) . (0, 0, 2) = 2, not reduced to 1.
  std::vector<float> full(18, 0.0f);
  full[6 + 1] = 1.0f;
  full[6 + 5] = 2.0f;
  auto group = Load(testing::BuildContainer(WithTangents("TangentVectors", testing::FloatValues(full))), flags);
  ASSERT_TRUE(group);
  const TextureLayer& layer = group->GetMesh(0).layers[0];
  EXPECT_EQ(layer.flags, static_cast<uint32_t>(kLayerHasTangents | kLayerHasBitangents));
  EXPECT_EQ(layer.tangents[1].y, 1.0f);
  EXPECT_EQ(layer.handedness[1], 2.0f);
  EXPECT_EQ(layer.bitangents[1].z, 2.0f);
  EXPECT_EQ(group->GetMesh(0).layers[1].flags, 0u);

  // 0x02: tangents and handedness only.
  auto noBitangents = Load(testing::BuildContainer(WithTangents("TangentVectors", testing::FloatValues(full))),
                           flags | kLoadNoBitangents);
  EXPECT_EQ(noBitangents->GetMesh(0).layers[0].flags, static_cast<uint32_t>(kLayerHasTangents));
  EXPECT_EQ(noBitangents->GetMesh(0).layers[0].bitangents.Count(), 0u);

  // Compressed form, vertex 1: T = (0, 1, 0), h = -1: bitangent (N x T) * h = (0, 0, -1).
  std::vector<float> compressed(12, 0.0f);
  compressed[4 + 1] = 1.0f;
  compressed[4 + 3] = -1.0f;
  auto low = Load(testing::BuildContainer(WithTangents("CompressedTangentVectors", testing::FloatValues(compressed))), flags);
  const TextureLayer& lowLayer = low->GetMesh(0).layers[0];
  EXPECT_EQ(lowLayer.handedness[1], -1.0f);
  EXPECT_EQ(lowLayer.bitangents[1].z, -1.0f);

  // High form needs compressed normals; with plain normals it is not read.
  const Bytes codes = testing::Int16Values({0, 0, 0});
  auto ignored = Load(testing::BuildContainer(WithTangents("HighCompressedTangentVectors", codes)), flags);
  EXPECT_EQ(ignored->GetMesh(0).layers[0].flags, 0u);

  // With compressed normals (0, 0) = +z for every vertex: code 0 gives
  // gamma 0 and the tangent (cos b sin a, cos b cos a, -sin b) = (0, 1, 0);
  // code 0x8000 gives gamma = 2 pi (same direction) and handedness -1.
  ModelSpec high = WithTangents("HighCompressedTangentVectors", testing::Int16Values({0, static_cast<int16_t>(0x8000), 0}));
  high.meshes[0].normals.reset();
  high.meshes[0].compressedNormals = std::vector<std::pair<uint16_t, uint16_t>>(3, {0, 0});
  auto highGroup = Load(testing::BuildContainer(high), flags);
  ASSERT_TRUE(highGroup);
  const TextureLayer& highLayer = highGroup->GetMesh(0).layers[0];
  ASSERT_EQ(highLayer.flags, static_cast<uint32_t>(kLayerHasTangents | kLayerHasBitangents));
  EXPECT_NEAR(highLayer.tangents[0].y, 1.0f, 1e-7f);
  EXPECT_EQ(highLayer.handedness[0], 1.0f);
  EXPECT_EQ(highLayer.handedness[1], -1.0f);
  // Bitangent (N x T) * h with N = +z, T = +y: (-1, 0, 0) * h.
  EXPECT_NEAR(highLayer.bitangents[1].x, 1.0f, 1e-6f);
}

TEST(MeshGroupLoader, NormalsPreferPlainAndDecodeCompressedInFloat) {
  ModelSpec both = testing::TwoBoneModel();
  both.meshes[0].compressedNormals = std::vector<std::pair<uint16_t, uint16_t>>(3, {0, 65535});
  auto plain = Load(testing::BuildContainer(both), kLoadNormals);
  EXPECT_EQ(plain->GetMesh(0).normals[0].z, 1.0f);

  both.meshes[0].normals.reset();
  auto compressed = Load(testing::BuildContainer(both), kLoadNormals);
  ASSERT_TRUE(compressed->GetMesh(0).HasNormals());
  // Inclination 65535 is theta = pi rounded to float32 (3.14159274), whose
  // float sine is -8.742278e-8: the decoded normal keeps that rounding.
  const Vector4 n = compressed->GetMesh(0).normals[0];
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_FLOAT_EQ(n.y, -8.742278e-8f);
  EXPECT_EQ(n.z, -1.0f);
  EXPECT_EQ(n.w, 0.0f);
}

TEST(MeshGroupLoader, NameSelectsPointsByNameAndMeshesByOwner) {
  testing::ContainerBuilder builder;
  ModelSpec a = testing::TwoBoneModel();
  a.modelName = "a";
  a.animations.clear();
  ModelSpec b = a;
  b.modelName = "b";
  b.points[0] = {7.0f, 7.0f, 7.0f};
  b.meshes.push_back(b.meshes[0]);
  testing::AddModel(builder, a);
  testing::AddModel(builder, b);
  const Bytes container = builder.Build();
  auto named = Load(container, 0, "b");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->points[0].x, 7.0f);
  EXPECT_EQ(named->MeshCount(), 2u);
  auto unnamed = Load(container, 0);
  EXPECT_EQ(unnamed->points[0].x, 1.0f);
  EXPECT_EQ(unnamed->MeshCount(), 3u);
}

TEST(MeshGroupLoader, RejectionsNameTheRecordTheEntryAndTheReason) {
  const std::string malformed = "Asset data was malformed | ";
  const std::string overflow = "Read overflowed past end of file | ";
  const std::string deform = "AX3SkeletalDeform | ";
  const std::string mesh = "TriangleMesh | ";
  const struct {
    const char* what;
    void (*change)(ModelSpec&);
    std::string error;
  } cases[] = {
      {"points without skinning", [](ModelSpec& m) { m.withDeform = false; },
       malformed + "3DPoints two | the points have no AX3SkeletalDeform child, so no vertex has a blend"},
      {"blend of 0 weights", [](ModelSpec& m) { m.blends[0].clear(); },
       malformed + deform + "blend 0: weight count 0 is not from 1 to 16777214"},
      {"binding index equal to B", [](ModelSpec& m) { m.blends[1][0].first = 2; },
       malformed + deform + "blend 1: weight 0: binding index 2 is not below the 2 bindings"},
      {"point blend equal to W", [](ModelSpec& m) { m.pointBlends[2] = 2; },
       malformed + deform + "point 2: blend index 2 is not below the 2 blends"},
      {"vertex point equal to N", [](ModelSpec& m) { m.meshes[0].points[1] = 3; },
       malformed + mesh + "vertex 1: point index 3 is not below the 3 points"},
      {"corner equal to V", [](ModelSpec& m) { m.meshes[0].triangles[0][2] = 3; },
       malformed + mesh + "triangle 0: corner 2: vertex index 3 is not below the 3 vertices"},
      {"negative corner", [](ModelSpec& m) { m.meshes[0].triangles[0][0] = 0xFFFFFFFFu; },
       malformed + mesh + "triangle 0: corner 0: vertex index 4294967295 is not below the 3 vertices"},
      // The deform's data: 12 bytes of head, 8 of bindings, 12 + 20 of blends, 2 point blends: 60 bytes.
      {"point blends missing", [](ModelSpec& m) { m.pointBlends.pop_back(); },
       overflow + deform + "3 point blends of 4 bytes run past the end of the record (60 bytes)"},
      {"normals short", [](ModelSpec& m) { m.meshes[0].normals->pop_back(); },
       overflow + "Normals | 3 entries of 12 bytes run past the end of the record (24 bytes)"},
      {"coordinates short", [](ModelSpec& m) { m.meshes[0].textures[0].coordinates->pop_back(); },
       overflow + "TextureCoordinates | 3 entries of 8 bytes run past the end of the record (16 bytes)"},
  };
  for (const auto& c : cases) {
    ModelSpec model = testing::TwoBoneModel();
    c.change(model);
    om::Error error;
    EXPECT_FALSE(Load(testing::BuildContainer(model), kConverterMeshLoadFlags, nullptr, &error)) << c.what;
    EXPECT_EQ(WhatRecordWhy(error), c.error) << c.what;
    EXPECT_TRUE(error.where.HasOffset()) << c.what;
  }

  // No 3DPoints at all, and bytes that are no container.
  testing::ContainerBuilder empty;
  om::Error error;
  EXPECT_FALSE(Load(empty.Build(), 0, nullptr, &error));
  EXPECT_EQ(WhatRecordWhy(error), malformed + " | no 3DPoints record");
  EXPECT_FALSE(Load(Bytes{'n', 'o', 'p', 'e'}, 0, nullptr, &error));
  EXPECT_EQ(error.Detail(), "byte 0: reading 8 bytes runs past the end of the file (4 bytes), 4 remain");

  // A weight count above 16777214 is refused before anything is read for it.
  testing::ModelSpec big = testing::TwoBoneModel();
  Bytes container = testing::BuildContainer(big);
  // Patch the first blend's count (1) to 16777215: find the deform's data.
  const Bytes needle = {0, 0, 0, 1, 0, 0, 0, 1, 0x3F, 0x80, 0, 0};  // n = 1, binding 1, weight 1.0
  auto at = std::search(container.begin(), container.end(), needle.begin(), needle.end());
  ASSERT_NE(at, container.end());
  at[1] = 0xFF, at[2] = 0xFF, at[3] = 0xFF;
  at[0] = 0x00;
  EXPECT_FALSE(Load(container, 0, nullptr, &error));
  EXPECT_EQ(WhatRecordWhy(error), malformed + deform + "blend 0: weight count 16777215 is not from 1 to 16777214");
  EXPECT_EQ(error.where.offset, at - container.begin());
}

TEST(LinkSkeleton, BindingsFindTheLowestBoneOfTheirNameOrNone) {
  ModelSpec model = testing::TwoBoneModel();
  model.bones.push_back({"root", 1, {0, 0, 0}, {0, 0, 0, 1}});  // a second "root"
  model.bindings.push_back(std::string("Root"));                   // case matters
  const Bytes container = testing::BuildContainer(model);
  Loaded<Skeleton> skeleton = LoadSkeleton(container.data(), static_cast<uint32_t>(container.size()));
  auto group = Load(container, 0);
  ASSERT_TRUE(skeleton.Ok() && group);
  Loaded<ovSKNAssembledModel> loadedLink = LinkSkeleton(*group, *skeleton.Value());
  ASSERT_TRUE(loadedLink.Ok());
  const std::unique_ptr<ovSKNAssembledModel>& link = loadedLink.Value();
  EXPECT_EQ(link->BoneOfBinding(0), 1);
  EXPECT_EQ(link->BoneOfBinding(1), 0);
  EXPECT_EQ(link->BoneOfBinding(2), -1);
  EXPECT_EQ(link->GetMeshGroup(), group.get());
}

}  // namespace
}  // namespace ORVA

namespace ORVA {
namespace {

// A table of contents may name one record many times; the data read through
// it may not add up to more than the file holds, so a small file cannot
// claim memory many times its size.
TEST(ContainerAmplification, RepeatedEntriesAreBoundedByTheFileSize) {
  for (const uint32_t copies : {2u, 2000u}) {
    testing::ContainerBuilder builder;
    testing::ModelSpec model = testing::TwoBoneModel();
    model.meshes[0].points.assign(40, 0);  // 40 vertices: 160 bytes of vertex data
    model.meshes[0].normals = std::vector<std::array<float, 3>>(40, {0, 0, 1});
    model.meshes[0].textures[0].coordinates = std::vector<std::array<float, 2>>(40, {0, 0});
    testing::AddModel(builder, model);
    builder.RepeatTableEntry(2, copies);  // the mesh
    builder.RepeatTableEntry(3, copies);  // the animation
    const Bytes container = builder.Build();
    const uint32_t size = static_cast<uint32_t>(container.size());
    Loaded<MeshGroup> group = LoadMeshGroup(container.data(), size, nullptr, 0);
    Loaded<AnimationPack> pack = LoadAnimationPack(container.data(), size);
    if (copies == 2) {
      ASSERT_TRUE(group.Ok());
      EXPECT_EQ(group.Value()->MeshCount(), 3u);
      ASSERT_TRUE(pack.Ok());
      EXPECT_EQ(pack.Value()->Count(), 3u);
    } else {
      ASSERT_FALSE(group.Ok());
      EXPECT_EQ(group.Failure().what, "Asset data was malformed");
      EXPECT_EQ(group.Failure().where.record, "TriangleMesh");
      EXPECT_FALSE(pack.Ok());
    }
  }
}

}  // namespace
}  // namespace ORVA
