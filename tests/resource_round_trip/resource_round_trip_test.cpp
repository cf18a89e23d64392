// Every resource type the importers and generators write, read back with the
// converter's loaders. A small PSK and PSA made by the ActorX writer, and a
// small MD5 mesh and animation, go through omedia (importpsk, importpsa,
// importmd5mesh, importmd5anim, normals, tangentvectors); the loaded
// skeleton, points, skinning, meshes, textures, coordinates, frames and
// vector objects are compared field by field with values worked out by hand
// from the input. The vector objects are also checked record by record.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actorx_writer.h"
#include "animation_pack.h"
#include "container_reader.h"
#include "files.h"
#include "mesh_group.h"
#include "om_schema.h"
#include "om_vector_schema.h"
#include "process.h"
#include "skeleton.h"

namespace {

namespace ax = om::actorx;
using ORVA::AnimationPack;
using ORVA::MeshGroup;
using ORVA::Skeleton;
using Xyz = std::array<float, 3>;
using Quaternion = std::array<float, 4>;  // x, y, z, w

// ---- Inputs ---------------------------------------------------------------------

// Two bones, four points in the z = 0 plane (P0 (0,0), P1 (1,0), P2 (0,1),
// P3 (1,1)), texture coordinates equal to x and y, and two materials of one
// counter-clockwise triangle each:
//   skin:  wedges W0 W2 W1 (P0 P2 P1)
//   cloth: wedges W4 W2 W3 (P1 P2 P3)
// Weights: P0 root 1; P1 and P3 root 0.25, arm 0.75 (one shared blend); P2 arm 1.
ax::PskFile ModelPsk() {
  ax::PskFile psk;
  psk.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  psk.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 1, 1, 1}, {1, 1, 0, 1}};
  psk.faces = {{{0, 2, 1}, 0}, {{4, 2, 3}, 1}};
  psk.materials = {"skin", "cloth"};
  psk.bones = {{"root", 0, {0.6f, 0, 0, 0.8f}, {0.5f, 0, 0}}, {"arm", 0, {0, 0.6f, 0, 0.8f}, {1, 2, 3}}};
  psk.weights = {{1.0f, 0, 0}, {0.25f, 1, 0}, {0.75f, 1, 1}, {1.0f, 2, 1}, {0.25f, 3, 0}, {0.75f, 3, 1}};
  return psk;
}

// One animation "wave" at 30 frames per second over two frames: the root
// holds still, the arm moves along z and turns about y in the second frame.
ax::PsaFile AnimationPsa() {
  ax::PsaFile psa;
  psa.bones = {"root", "arm"};
  ax::PsaFileAnimation wave;
  wave.name = "wave";
  wave.frameRate = 30;
  wave.frameCount = 2;
  wave.keys = {{{0, 0, 0}, {0.6f, 0, 0, 0.8f}},
               {{1, 2, 3}, {0, 0, 0, 1}},
               {{0, 0, 0}, {0.6f, 0, 0, 0.8f}},
               {{1, 2, 4}, {0, 0.6f, 0, 0.8f}}};
  psa.animations = {wave};
  return psa;
}

// Joint orientations are all identity, so bind positions and relative poses
// follow from additions: a vertex is the sum of bias x (joint position + offset).
const char kMd5Mesh[] =
    "MD5Version 10\n"
    "commandline \"\"\n"
    "numJoints 2\n"
    "numMeshes 1\n"
    "joints {\n"
    "\t\"root\"\t-1 ( 1 0 0 ) ( 0 0 0 )\n"
    "\t\"arm\"\t0 ( 1 2 0 ) ( 0 0 0 )\n"
    "}\n"
    "mesh {\n"
    "\tshader \"skin\"\n"
    "\tnumverts 3\n"
    "\tvert 0 ( 0 0 ) 0 1\n"
    "\tvert 1 ( 1 0 ) 1 2\n"
    "\tvert 2 ( 0 1 ) 3 1\n"
    "\tnumtris 1\n"
    "\ttri 0 0 2 1\n"
    "\tnumweights 4\n"
    "\tweight 0 0 1 ( 0 0 0 )\n"
    "\tweight 1 0 0.5 ( 1 0 0 )\n"
    "\tweight 2 1 0.5 ( 0 1 0 )\n"
    "\tweight 3 1 1 ( 0 0 1 )\n"
    "}\n";

// Two frames at 24 per second; the arm animates position z and rotation x
// (mask 4 | 8).
const char kMd5Anim[] =
    "MD5Version 10\n"
    "commandline \"\"\n"
    "numFrames 2\n"
    "numJoints 2\n"
    "frameRate 24\n"
    "numAnimatedComponents 2\n"
    "hierarchy {\n"
    "\t\"root\"\t-1 0 0\n"
    "\t\"arm\"\t0 12 0\n"
    "}\n"
    "bounds {\n"
    "\t( 0 0 0 ) ( 1 1 1 )\n"
    "\t( 0 0 0 ) ( 1 1 1 )\n"
    "}\n"
    "baseframe {\n"
    "\t( 1 0 0 ) ( 0 0 0 )\n"
    "\t( 0 2 0 ) ( 0 0 0 )\n"
    "}\n"
    "frame 0 {\n"
    "\t0 0\n"
    "}\n"
    "frame 1 {\n"
    "\t0.5 0.6\n"
    "}\n";

// The ActorX model three times (plain vector objects, then the low and the
// high compressed forms of normals and tangent frames) and the MD5 model.
const char kScript[] =
    "project \"plain.omdl\"\n"
    "importpsk \"model.psk\" name : \"m\"\n"
    "importpsa \"anims.psa\" compression : none\n"
    "normals name : \"m\"\n"
    "tangentvectors name : \"m\"\n"
    "finish\n"
    "project \"low.omdl\"\n"
    "importpsk \"model.psk\" name : \"m\"\n"
    "normals name : \"m\" compression\n"
    "tangentvectors name : \"m\" compression : low\n"
    "finish\n"
    "project \"high.omdl\"\n"
    "importpsk \"model.psk\" name : \"m\"\n"
    "normals name : \"m\" compression\n"
    "tangentvectors name : \"m\" compression : high\n"
    "finish\n"
    "project \"md5.omdl\"\n"
    "importmd5mesh \"model.md5mesh\" name : \"m\"\n"
    "importmd5anim \"wave.md5anim\" \"wave\" name : \"m\"\n"
    "finish\n";

// ---- Expected values --------------------------------------------------------------

struct BoneCase {
  const char* name;
  int32_t parent;
  Xyz position;
  Quaternion rotation;
};

struct SkinningCase {
  std::vector<Xyz> points;
  std::vector<const char*> bindings;
  std::vector<uint32_t> blendFirstWeight;
  std::vector<uint32_t> blendWeightCount;
  std::vector<ORVA::WeightRecord> weights;
  std::vector<uint32_t> pointBlends;
};

struct MeshCase {
  const char* texture;
  std::vector<uint32_t> points;  // per vertex
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<std::array<float, 2>> coordinates;  // per vertex
};

struct FrameCase {
  uint32_t track;
  uint32_t frame;
  Xyz position;
  Quaternion rotation;
};

struct AnimationCase {
  const char* name;
  uint32_t frameCount;
  float rate;
  std::vector<const char*> tracks;
  std::vector<uint32_t> flags;  // per track
  std::vector<FrameCase> frames;
};

// One model as each importer writes it.
struct ModelCase {
  const char* source;
  const char* container;
  std::vector<BoneCase> bones;
  SkinningCase skinning;
  std::vector<MeshCase> meshes;
  AnimationCase animation;
};

const uint32_t kRootStill = kTrackPositionConstant | kTrackRotationXYZConstant;

const ModelCase kModels[] = {
    {"PSK and PSA", "plain.omdl",
     // ActorX rotations take the project's convention: w made positive by
     // negating the whole quaternion, then the root's y negated and every
     // other bone conjugated. File root (0.6, 0, 0, 0.8), arm (0, 0.6, 0, 0.8).
     {{"root", -1, {0.5f, 0, 0}, {0.6f, 0, 0, 0.8f}}, {"arm", 0, {1, 2, 3}, {0, -0.6f, 0, 0.8f}}},
     // Bindings are the bones that carry weight, in bone order; blends are
     // the distinct weight lists numbered by first use (P3 shares P1's); the
     // loader orders each blend's weights by descending weight.
     {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
      {"root", "arm"},
      {0, 1, 3},
      {1, 2, 1},
      {{0, 0, 1.0f}, {1, 1, 0.75f}, {0, 1, 0.25f}, {1, 2, 1.0f}},
      {0, 1, 2, 1}},
     // One mesh per material; its vertices are the wedges its faces use, in
     // wedge order, so cloth's W2 W3 W4 become vertices 0 1 2 and its face
     // W4 W2 W3 the triangle (2, 0, 1).
     {{"skin", {0, 1, 2}, {{0, 2, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
      {"cloth", {2, 3, 1}, {{2, 0, 1}}, {{0, 1}, {1, 1}, {1, 0}}}},
     // Without compression only the components that change are stored per
     // frame (arm: position z, rotation y and w); the others stay in the
     // track's base pose. Rotations are converted like the skeleton's.
     {"wave",
      2,
      30,
      {"root", "arm"},
      {kRootStill, kTrackPositionXConstant | kTrackPositionYConstant | kTrackRotationXConstant |
                       kTrackRotationZConstant},
      {{0, 0, {0, 0, 0}, {0.6f, 0, 0, 0.8f}},
       {0, 1, {0, 0, 0}, {0.6f, 0, 0, 0.8f}},
       {1, 0, {1, 2, 3}, {0, 0, 0, 1}},
       {1, 1, {1, 2, 4}, {0, -0.6f, 0, 0.8f}}}}},
    {"MD5", "md5.omdl",
     // Positions relative to the parent, identity rotations.
     {{"root", -1, {1, 0, 0}, {0, 0, 0, 1}}, {"arm", 0, {0, 2, 0}, {0, 0, 0, 1}}},
     // v0 = root + 0 = (1, 0, 0); v1 = 0.5 (root + (1, 0, 0)) + 0.5 (arm +
     // (0, 1, 0)) = (1.5, 1.5, 0); v2 = arm + (0, 0, 1) = (1, 2, 1). One blend
     // per distinct weight list, in vertex order; equal weights keep their order.
     {{{1, 0, 0}, {1.5f, 1.5f, 0}, {1, 2, 1}},
      {"root", "arm"},
      {0, 1, 3},
      {1, 2, 1},
      {{0, 0, 1.0f}, {0, 1, 0.5f}, {1, 1, 0.5f}, {1, 2, 1.0f}},
      {0, 1, 2}},
     // The shader names the texture; vertices are the mesh's own, in order.
     {{"skin", {0, 1, 2}, {{0, 2, 1}}, {{0, 0}, {1, 0}, {0, 1}}}},
     // Stored rotation components are the file's negated and w is rebuilt:
     // the arm's frame 1 turns by x -0.6 with w = sqrt(1 - 0.36) = 0.8.
     {"wave",
      2,
      24,
      {"root", "arm"},
      {kRootStill | kTrackRotationWDerived, kTrackPositionXConstant | kTrackPositionYConstant |
                                                kTrackRotationYConstant | kTrackRotationZConstant |
                                                kTrackRotationWDerived},
      {{0, 0, {1, 0, 0}, {0, 0, 0, 1}},
       {0, 1, {1, 0, 0}, {0, 0, 0, 1}},
       {1, 0, {0, 2, 0}, {0, 0, 0, 1}},
       {1, 1, {0, 2, 0.5f}, {-0.6f, 0, 0, 0.8f}}}}},
};

// Loader flags for everything a mesh group can hold.
const uint32_t kLoadEverything = ORVA::kLoadBlendTables | ORVA::kLoadPositions | ORVA::kLoadTextureCoordinates |
                                 ORVA::kLoadTextures | ORVA::kLoadNormals | ORVA::kLoadTangentFrames;

void ExpectXyz(const ORVA::Vector4& actual, const Xyz& expected, float tolerance = 0) {
  EXPECT_NEAR(actual.x, expected[0], tolerance);
  EXPECT_NEAR(actual.y, expected[1], tolerance);
  EXPECT_NEAR(actual.z, expected[2], tolerance);
}

// ---- The compiled containers --------------------------------------------------------

class ResourceRoundTrip : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir();
    ASSERT_TRUE(ax::WritePskFile(dir_->File("model.psk"), ModelPsk()));
    ASSERT_TRUE(ax::WritePsaFile(dir_->File("anims.psa"), AnimationPsa()));
    ASSERT_TRUE(WriteFileText(dir_->File("model.md5mesh"), kMd5Mesh));
    ASSERT_TRUE(WriteFileText(dir_->File("wave.md5anim"), kMd5Anim));
    ASSERT_TRUE(WriteFileText(dir_->File("build.oms"), kScript));
    const ProcessResult compile = RunProgram({BuiltProgram("omedia"), "-q", "build.oms"}, dir_->path());
    ASSERT_EQ(compile.status, 0) << compile.output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static Bytes Container(const std::string& name) {
    Bytes bytes;
    EXPECT_TRUE(ReadFileBytes(dir_->File(name), &bytes)) << name;
    return bytes;
  }

  static std::unique_ptr<MeshGroup> LoadGroup(const Bytes& bytes) {
    ORVA::Loaded<MeshGroup> group =
        ORVA::LoadMeshGroup(bytes.data(), static_cast<uint32_t>(bytes.size()), "m", kLoadEverything);
    EXPECT_TRUE(group.Ok()) << (group.Ok() ? "" : group.Failure().Detail());
    return ORVA::ValueOrNone(std::move(group));
  }

  static ScratchDir* dir_;
};

ScratchDir* ResourceRoundTrip::dir_ = nullptr;

// ---- One test per resource type, each over both importers -----------------------------

// AX3Skeleton: names, parents and bind poses.
TEST_F(ResourceRoundTrip, SkeletonKeepsNamesParentsAndPoses) {
  for (const ModelCase& model : kModels) {
    SCOPED_TRACE(model.source);
    const Bytes bytes = Container(model.container);
    ORVA::Loaded<Skeleton> loaded = ORVA::LoadSkeleton(bytes.data(), static_cast<uint32_t>(bytes.size()), "m");
    ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Detail();
    const std::unique_ptr<Skeleton>& skeleton = loaded.Value();
    ASSERT_EQ(skeleton->BoneCount(), model.bones.size());
    for (uint32_t i = 0; i < model.bones.size(); ++i) {
      const BoneCase& expected = model.bones[i];
      SCOPED_TRACE(expected.name);
      const ORVA::Bone& bone = skeleton->GetBone(i);
      EXPECT_STREQ(bone.name.Text(), expected.name);
      EXPECT_EQ(bone.parent, expected.parent);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(bone.bindTransform.position[k], expected.position[k]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(bone.bindTransform.rotation[k], expected.rotation[k]);
    }
  }
}

// 3DPoints and AX3SkeletalDeform: points, bindings, blends, weights and the
// blend of every point.
TEST_F(ResourceRoundTrip, PointsAndSkinningKeepEveryWeight) {
  for (const ModelCase& model : kModels) {
    SCOPED_TRACE(model.source);
    const SkinningCase& expected = model.skinning;
    const std::unique_ptr<MeshGroup> group = LoadGroup(Container(model.container));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->PointCount(), expected.points.size());
    for (uint32_t p = 0; p < expected.points.size(); ++p) ExpectXyz(group->points[p], expected.points[p]);

    EXPECT_STREQ(group->skeletonName.Text(), "m");
    ASSERT_EQ(group->BindingCount(), expected.bindings.size());
    for (uint32_t b = 0; b < expected.bindings.size(); ++b) EXPECT_STREQ(group->bindings[b].Text(), expected.bindings[b]);

    ASSERT_EQ(group->BlendCount(), expected.blendFirstWeight.size());
    for (uint32_t b = 0; b < group->BlendCount(); ++b) {
      EXPECT_EQ(group->blendFirstWeight[b], expected.blendFirstWeight[b]) << b;
      EXPECT_EQ(group->blendWeightCount[b], expected.blendWeightCount[b]) << b;
    }
    ASSERT_EQ(group->weights.Count(), expected.weights.size());
    for (uint32_t w = 0; w < expected.weights.size(); ++w) {
      SCOPED_TRACE(testing::Message() << "weight " << w);
      EXPECT_EQ(group->weights[w].binding, expected.weights[w].binding);
      EXPECT_EQ(group->weights[w].blend, expected.weights[w].blend);
      EXPECT_EQ(group->weights[w].weight, expected.weights[w].weight);
    }
    ASSERT_EQ(group->pointBlends.Count(), expected.pointBlends.size());
    for (uint32_t p = 0; p < expected.pointBlends.size(); ++p) EXPECT_EQ(group->pointBlends[p], expected.pointBlends[p]);
  }
}

// TriangleMesh, Texture and TextureCoordinates: each mesh's vertices (their
// points and positions), triangles, texture name and coordinates.
TEST_F(ResourceRoundTrip, MeshesKeepVerticesTrianglesAndCoordinates) {
  for (const ModelCase& model : kModels) {
    SCOPED_TRACE(model.source);
    const std::unique_ptr<MeshGroup> group = LoadGroup(Container(model.container));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->MeshCount(), model.meshes.size());
    for (uint32_t m = 0; m < model.meshes.size(); ++m) {
      const MeshCase& expected = model.meshes[m];
      SCOPED_TRACE(expected.texture);
      const ORVA::Mesh& mesh = group->GetMesh(m);
      ASSERT_EQ(mesh.VertexCount(), expected.points.size());
      ASSERT_EQ(mesh.positions.Count(), expected.points.size());
      for (uint32_t v = 0; v < expected.points.size(); ++v) {
        EXPECT_EQ(mesh.pointIndices[v], expected.points[v]);
        ExpectXyz(mesh.positions[v], model.skinning.points[expected.points[v]]);
      }
      ASSERT_EQ(mesh.TriangleCount(), expected.triangles.size());
      for (uint32_t t = 0; t < expected.triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.triangles[t].corner[k], expected.triangles[t][k]);
      }
      ASSERT_EQ(mesh.LayerCount(), 1u);
      const ORVA::TextureLayer& layer = mesh.layers[0];
      EXPECT_STREQ(layer.name.Text(), expected.texture);
      ASSERT_TRUE(layer.flags & ORVA::kLayerHasTextureCoordinates);
      ASSERT_EQ(layer.textureCoordinates.Count(), expected.coordinates.size());
      for (uint32_t v = 0; v < expected.coordinates.size(); ++v) {
        EXPECT_EQ(layer.textureCoordinates[v].u, expected.coordinates[v][0]);
        EXPECT_EQ(layer.textureCoordinates[v].v, expected.coordinates[v][1]);
      }
    }
  }
}

// AX3FrameAnimation: frame count, rate, track names and flags, and the pose
// of every track in every frame.
TEST_F(ResourceRoundTrip, FrameAnimationKeepsEveryFrame) {
  for (const ModelCase& model : kModels) {
    SCOPED_TRACE(model.source);
    const AnimationCase& expected = model.animation;
    const Bytes bytes = Container(model.container);
    ORVA::Loaded<AnimationPack> loaded = ORVA::LoadAnimationPack(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Detail();
    const std::unique_ptr<AnimationPack>& pack = loaded.Value();
    ASSERT_EQ(pack->Count(), 1u);
    const ORVA::ovFrameSequence& sequence = pack->Sequence(0);
    EXPECT_STREQ(sequence.name.Text(), expected.name);
    EXPECT_EQ(sequence.FrameCount(), expected.frameCount);
    EXPECT_EQ(sequence.FrameRate(), expected.rate);
    ASSERT_EQ(sequence.trackNames.Count(), expected.tracks.size());
    ASSERT_EQ(sequence.tracks.Count(), expected.tracks.size());
    for (uint32_t t = 0; t < expected.tracks.size(); ++t) {
      EXPECT_STREQ(sequence.trackNames[t].Text(), expected.tracks[t]);
      EXPECT_EQ(sequence.tracks[t].flags, expected.flags[t]) << expected.tracks[t];
    }
    for (const FrameCase& c : expected.frames) {
      SCOPED_TRACE(testing::Message() << "track " << c.track << " frame " << c.frame);
      const ORVA::BoneTransform pose = sequence.tracks[c.track].DecodeFrame(c.frame);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(pose.position[k], c.position[k]);
      // A rebuilt w is a square root: equal to within float rounding.
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(pose.rotation[k], c.rotation[k]);
    }
  }
}

// Normals, CompressedNormals and the three tangent frame forms of the
// ActorX model. Both flat triangles face +z and their coordinates follow x
// and y, so every vertex has normal (0, 0, 1), tangent (1, 0, 0), bitangent
// (0, 1, 0) and handedness 1. The records are checked against their layouts,
// then the loader's values.
TEST_F(ResourceRoundTrip, VectorObjectsOfEveryForm) {
  const Bytes plainNormal = ByteBuilder(true).F32(0).F32(0).F32(1).bytes();
  const Bytes plainTangent = ByteBuilder(true).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).bytes();
  const Bytes lowTangent = ByteBuilder(true).F32(1).F32(0).F32(0).F32(1).bytes();
  // Azimuth and inclination 0 stand for +z. The high form keeps the tangent's
  // angle in the normal's plane: +x against +z is code 24576 (0x6000), bit 15
  // clear for handedness +1.
  const Bytes packedNormal = {0, 0, 0, 0};
  const Bytes highTangent = {0x60, 0x00};

  struct FormCase {
    const char* container;
    const char* normalType;
    uint32_t normalSize;
    Bytes normalRecord;
    const char* tangentType;
    uint32_t tangentSize;
    Bytes tangentRecord;
    float tolerance;  // of the loaded vectors: packed forms decode through angles
  } cases[] = {
      {"plain.omdl", kTypeNormals, kNormalRecordSize, plainNormal, kTypeTangentVectors, kTangentRecordSize,
       plainTangent, 0},
      {"low.omdl", kTypeCompressedNormals, kCompressedNormalRecordSize, packedNormal, kTypeCompressedTangentVectors,
       kCompressedTangentRecordSize, lowTangent, 1e-6f},
      {"high.omdl", kTypeCompressedNormals, kCompressedNormalRecordSize, packedNormal,
       kTypeHighCompressedTangentVectors, kHighTangentRecordSize, highTangent, 1e-4f},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.container);
    const Bytes bytes = Container(c.container);
    ContainerView view;
    std::string error;
    ASSERT_TRUE(ReadContainer(bytes, &view, &error)) << error;
    uint32_t meshes = 0;
    for (const ContainerRecord& mesh : view.resources) {
      if (mesh.type != kTypeTriangleMesh) continue;
      ++meshes;
      const ContainerRecord* normals = FirstOfType(mesh.children, c.normalType);
      const ContainerRecord* texture = FirstOfType(mesh.children, kTypeTexture);
      ASSERT_NE(normals, nullptr);
      ASSERT_NE(texture, nullptr);
      const ContainerRecord* tangents = FirstOfType(texture->children, c.tangentType);
      ASSERT_NE(tangents, nullptr);
      // Three vertices per mesh, no count field: exactly three records each.
      ASSERT_EQ(normals->data.size(), 3u * c.normalSize);
      ASSERT_EQ(tangents->data.size(), 3u * c.tangentSize);
      for (uint32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(Bytes(normals->data.begin() + v * c.normalSize, normals->data.begin() + (v + 1) * c.normalSize),
                  c.normalRecord)
            << "normal " << v;
        EXPECT_EQ(
            Bytes(tangents->data.begin() + v * c.tangentSize, tangents->data.begin() + (v + 1) * c.tangentSize),
            c.tangentRecord)
            << "tangent " << v;
      }
    }
    EXPECT_EQ(meshes, 2u);

    const std::unique_ptr<MeshGroup> group = LoadGroup(bytes);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->MeshCount(), 2u);
    for (uint32_t m = 0; m < 2; ++m) {
      const ORVA::Mesh& mesh = group->GetMesh(m);
      ASSERT_TRUE(mesh.HasNormals());
      ASSERT_EQ(mesh.normals.Count(), 3u);
      ASSERT_EQ(mesh.LayerCount(), 1u);
      const ORVA::TextureLayer& layer = mesh.layers[0];
      ASSERT_TRUE(layer.flags & ORVA::kLayerHasTangents);
      ASSERT_TRUE(layer.flags & ORVA::kLayerHasBitangents);
      for (uint32_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(testing::Message() << "mesh " << m << " vertex " << v);
        ExpectXyz(mesh.normals[v], {0, 0, 1}, c.tolerance);
        ExpectXyz(layer.tangents[v], {1, 0, 0}, c.tolerance);
        ExpectXyz(layer.bitangents[v], {0, 1, 0}, c.tolerance);
        EXPECT_NEAR(layer.handedness[v], 1.0f, c.tolerance);
      }
    }
  }
}

}  // namespace
