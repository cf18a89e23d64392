// What the import makes of a model's bind pose, checked in the DPM against
// values worked out by hand: the two-bone quad's skeleton and influences,
// the same quad in every file layout and accessor form, a mesh bound rigidly
// below a joint, a file without a skin, strips and fans, and the names of the
// meshes' textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "files.h"
#include "gltf_pipeline.h"
#include "two_bone_quad.h"

namespace {

const std::string kImportKeep = "importgltf \"quad.gltf\" name : \"quad\" axes : keep\n";

// The quad's influences with `axes : keep`: a vertex's origin is its position
// in the bone's bind space times the weight. Root binds at the origin, tip at
// (0, 2, 0), both unrotated; the converter lists the larger weight first.
void ExpectQuadInfluences(const om::dpm::Mesh& mesh, double tolerance) {
  // v0 (-1, 0, 0) and v1 (1, 0, 0): root (bone 0), weight 1.
  ExpectInfluences(mesh, VertexByUv(mesh, 0, 1), {{0, 1.0, {-1, 0, 0}, {0, 0, 1}}}, tolerance);
  ExpectInfluences(mesh, VertexByUv(mesh, 1, 1), {{0, 1.0, {1, 0, 0}, {0, 0, 1}}}, tolerance);
  // v2 (1, 4, 0): tip (bone 1) 0.75 x ((1, 4, 0) - (0, 2, 0)) = (0.75, 1.5, 0);
  // root 0.25 x (1, 4, 0) = (0.25, 1, 0); normals (0, 0, 1) times the weights.
  ExpectInfluences(mesh, VertexByUv(mesh, 1, 0),
                   {{1, 0.75, {0.75, 1.5, 0}, {0, 0, 0.75}}, {0, 0.25, {0.25, 1, 0}, {0, 0, 0.25}}}, tolerance);
  // v3 (-1, 4, 0): tip 1 x (-1, 2, 0).
  ExpectInfluences(mesh, VertexByUv(mesh, 0, 0), {{1, 1.0, {-1, 2, 0}, {0, 0, 1}}}, tolerance);
}

TEST(GltfBindPoseTest, TwoBoneQuadSkeletonAndInfluences) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  ASSERT_TRUE(gltf::WriteDocument(TwoBoneQuad(), dir.File("quad.gltf"), gltf::Layout::kGltfWithBin));
  om::dpm::Model model;
  ASSERT_TRUE(CompileAndConvert(dir.path(), kImportKeep, &model));

  // The skin lists tip before root; the skeleton puts the parent first.
  ASSERT_EQ(model.bones.size(), 2u);
  EXPECT_EQ(model.bones[0].name, "root");
  EXPECT_EQ(model.bones[0].parent, -1);
  EXPECT_EQ(model.bones[1].name, "tip");
  EXPECT_EQ(model.bones[1].parent, 0);
  ASSERT_EQ(model.frames.size(), 1u);  // no animation: the reference frame only
  EXPECT_EQ(model.frames[0].entry.name, "ref1_0");
  ExpectPose(model.frames[0].poses[0], TranslationPose(0, 0, 0), 1e-6);
  ExpectPose(model.frames[0].poses[1], TranslationPose(0, 2, 0), 1e-6);

  ASSERT_EQ(model.meshes.size(), 1u);
  const om::dpm::Mesh& mesh = model.meshes[0];
  EXPECT_EQ(mesh.entry.shader, "quad_skin");
  ASSERT_EQ(mesh.VertexCount(), 4u);
  ExpectQuadInfluences(mesh, 1e-6);
  // The file's triangles (v0 v1 v2) and (v0 v2 v3), counter-clockwise about
  // +z like their normals, keep that winding in the DPM.
  const uint32_t v0 = static_cast<uint32_t>(VertexByUv(mesh, 0, 1)), v1 = static_cast<uint32_t>(VertexByUv(mesh, 1, 1));
  const uint32_t v2 = static_cast<uint32_t>(VertexByUv(mesh, 1, 0)), v3 = static_cast<uint32_t>(VertexByUv(mesh, 0, 0));
  EXPECT_EQ(CanonicalTriangles(TrianglesOf(mesh)), CanonicalTriangles({{v0, v1, v2}, {v0, v2, v3}}));
}

// The same values in every file layout and accessor form import alike: to
// the byte where the stored values are exact, within the stored precision
// where they are quantized.
TEST(GltfBindPoseTest, EveryLayoutAndAccessorFormImportsTheSameQuad) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  ASSERT_TRUE(gltf::WriteDocument(TwoBoneQuad(), dir.File("quad.gltf"), gltf::Layout::kGltfWithBin));
  om::dpm::Model reference;
  ASSERT_TRUE(CompileAndConvert(dir.path(), kImportKeep, &reference));

  struct Variant {
    const char* what;
    QuadForms forms;
    gltf::Layout layout = gltf::Layout::kGltfWithBin;
    bool quantized = false;  // KHR_mesh_quantization listed as required
    double tolerance = 0.0;
  };
  std::vector<Variant> variants;
  variants.push_back({"buffer in a data: URI", {}, gltf::Layout::kGltfDataUri});
  variants.push_back({"binary .glb", {}, gltf::Layout::kGlb});
  {
    Variant v{"strided, offset attributes", {}};
    v.forms.position.byteStride = 16;
    v.forms.position.byteOffset = 4;
    v.forms.texcoord.byteStride = 12;
    v.forms.weights.byteStride = 20;
    v.forms.joints.byteStride = 8;
    variants.push_back(v);
  }
  for (int type : {gltf::kUnsignedByte, gltf::kUnsignedInt}) {
    Variant v{type == gltf::kUnsignedByte ? "byte indices" : "32-bit indices", {}};
    v.forms.indices = gltf::Stored(type);
    variants.push_back(v);
  }
  {
    Variant v{"16-bit joints, sparse without a base", {}};
    v.forms.joints = gltf::Stored(gltf::kUnsignedShort);
    v.forms.joints.sparseIndices = {0, 1, 2};  // v3's joints are all 0
    v.forms.joints.sparseIndexType = gltf::kUnsignedByte;
    v.forms.joints.sparseWithoutBase = true;
    variants.push_back(v);
  }
  {
    Variant v{"sparse positions over a base", {}};
    v.forms.position.sparseIndices = {2, 3};
    v.forms.position.sparseIndexType = gltf::kUnsignedInt;
    variants.push_back(v);
  }
  {
    // Integral positions as shorts, normals as normalized bytes (1 = 127/127)
    // padded to 4 bytes, coordinates as normalized unsigned shorts.
    Variant v{"quantized attributes", {}, gltf::Layout::kGlb, true};
    v.forms.position = gltf::Stored(gltf::kShort);
    v.forms.position.byteStride = 8;
    v.forms.normal = gltf::Stored(gltf::kByte, true);
    v.forms.normal.byteStride = 4;
    v.forms.texcoord = gltf::Stored(gltf::kUnsignedShort, true);
    variants.push_back(v);
  }
  {
    // 0.75 x 255 = 191.25 is stored as 191 and 0.25 x 255 = 63.75 as 64:
    // 191/255 = 0.749020, 64/255 = 0.250980, so the weights move by 0.00098
    // and the origins (coordinates up to 4, times the weight) by up to 0.0039.
    Variant v{"normalized byte weights", {}};
    v.forms.weights = gltf::Stored(gltf::kUnsignedByte, true);
    v.forms.weights.byteStride = 4;
    v.tolerance = 0.004;
    variants.push_back(v);
  }
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    ScratchDir variantDir;
    gltf::Document document = TwoBoneQuad(v.forms);
    if (v.quantized) document.UseExtension("KHR_mesh_quantization", true);
    const std::string file = v.layout == gltf::Layout::kGlb ? "quad.glb" : "quad.gltf";
    ASSERT_TRUE(gltf::WriteDocument(document, variantDir.File(file), v.layout));
    om::dpm::Model model;
    ASSERT_TRUE(CompileAndConvert(variantDir.path(),
                                  "importgltf \"" + file + "\" name : \"quad\" axes : keep\n", &model));
    if (v.tolerance == 0.0) {
      Bytes a, b;
      ASSERT_TRUE(ReadFileBytes(dir.File("model.dpm"), &a));
      ASSERT_TRUE(ReadFileBytes(variantDir.File("model.dpm"), &b));
      EXPECT_TRUE(a == b) << "the DPM differs from the reference";
    }
    ExpectSameModel(reference, model, v.tolerance);
  }
}

// A mesh without a skin below a joint moves with that joint: its vertices are
// bound to it with weight 1, placed by the node transforms above them.
TEST(GltfBindPoseTest, UnskinnedMeshBelowAJointIsBoundToIt) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  gltf::Document document = TwoBoneQuad();
  // A triangle "hat" at (0, 1, 0) from tip: world (0, 3, 0) + its vertices.
  const int positions = document.AddAccessor("VEC3", {0, 0, 0, 1, 0, 0, 0, 0, 1});
  const int normals = document.AddAccessor("VEC3", {0, 1, 0, 0, 1, 0, 0, 1, 0});
  const int uvs = document.AddAccessor("VEC2", {0.25, 0.25, 0.5, 0.25, 0.25, 0.5});
  gltf::Primitive primitive;
  primitive.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
  primitive.material = 0;
  gltf::Node hat;
  hat.name = "hat";
  hat.mesh = document.AddMesh("hat", {primitive});
  hat.translation = {{0, 1, 0}};
  const int hatNode = document.AddNode(hat);
  document.node(kTipNode).children = {hatNode};
  ASSERT_TRUE(gltf::WriteDocument(document, dir.File("quad.gltf"), gltf::Layout::kGltfWithBin));
  om::dpm::Model model;
  ASSERT_TRUE(CompileAndConvert(dir.path(), kImportKeep, &model));
  ASSERT_EQ(model.meshes.size(), 1u);  // one material, one mesh
  const om::dpm::Mesh& mesh = model.meshes[0];
  ASSERT_EQ(mesh.VertexCount(), 7u);
  ExpectQuadInfluences(mesh, 1e-6);
  // Hat vertex (0, 0, 0) is at world (0, 3, 0): in tip's bind space (0, 1, 0).
  ExpectInfluences(mesh, VertexByUv(mesh, 0.25f, 0.25f), {{1, 1.0, {0, 1, 0}, {0, 1, 0}}}, 1e-6);
  ExpectInfluences(mesh, VertexByUv(mesh, 0.5f, 0.25f), {{1, 1.0, {1, 1, 0}, {0, 1, 0}}}, 1e-6);
  ExpectInfluences(mesh, VertexByUv(mesh, 0.25f, 0.5f), {{1, 1.0, {0, 1, 1}, {0, 1, 0}}}, 1e-6);
}

// A file without any skin is a prop: one bone "root" at the origin, every
// mesh node's transform applied to its vertices.
TEST(GltfBindPoseTest, FileWithoutSkinGivesOneBoneRoot) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  gltf::Document document;
  const int positions = document.AddAccessor("VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0});
  const int normals = document.AddAccessor("VEC3", {0, 0, 1, 0, 0, 1, 0, 0, 1});
  const int uvs = document.AddAccessor("VEC2", {0, 0, 1, 0, 0, 1});
  gltf::Primitive primitive;
  primitive.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
  primitive.material = document.AddMaterial("crate");
  const int mesh = document.AddMesh("crate", {primitive});
  gltf::Node moved;
  moved.name = "moved";
  moved.mesh = mesh;
  moved.translation = {{5, 0, 0}};
  gltf::Node turned;
  turned.name = "turned";
  turned.mesh = mesh;
  // 90 degrees about z: (x, y, z) -> (-y, x, z); then up by 1.
  turned.rotation = {{0, 0, std::sqrt(0.5), std::sqrt(0.5)}};
  turned.translation = {{0, 0, 1}};
  document.AddNode(moved);
  document.AddNode(turned);
  document.SetScene({0, 1});
  ASSERT_TRUE(gltf::WriteDocument(document, dir.File("prop.glb"), gltf::Layout::kGlb));
  om::dpm::Model model;
  ASSERT_TRUE(CompileAndConvert(dir.path(), "importgltf \"prop.glb\" name : \"prop\" axes : keep\n", &model));
  ASSERT_EQ(model.bones.size(), 1u);
  EXPECT_EQ(model.bones[0].name, "root");
  EXPECT_EQ(model.bones[0].parent, -1);
  ASSERT_EQ(model.frames.size(), 1u);
  ExpectPose(model.frames[0].poses[0], TranslationPose(0, 0, 0), 1e-6);
  ASSERT_EQ(model.meshes.size(), 1u);
  const om::dpm::Mesh& m = model.meshes[0];
  ASSERT_EQ(m.VertexCount(), 6u);
  // Every vertex on bone 0 with weight 1; origins are the world positions:
  // moved (5,0,0) (6,0,0) (5,1,0); turned (0,0,1) (0,1,1) (-1,0,1), whose
  // normals (0,0,1) stay (0,0,1).
  std::vector<std::array<double, 3>> origins;
  for (uint32_t v = 0; v < m.VertexCount(); ++v) {
    ASSERT_EQ(m.firstInfluence[v + 1] - m.firstInfluence[v], 1u);
    const om::dpm::Influence& influence = m.influences[m.firstInfluence[v]];
    EXPECT_EQ(influence.bone, 0u);
    EXPECT_EQ(influence.weight, 1.0f);
    EXPECT_NEAR(influence.normal[2], 1.0, 1e-6);
    origins.push_back({std::round(influence.origin[0] * 1e5) / 1e5, std::round(influence.origin[1] * 1e5) / 1e5,
                       std::round(influence.origin[2] * 1e5) / 1e5});
  }
  std::sort(origins.begin(), origins.end());
  const std::vector<std::array<double, 3>> expected = {{-1, 0, 1}, {0, 0, 1}, {0, 1, 1},
                                                       {5, 0, 0},  {5, 1, 0}, {6, 0, 0}};
  EXPECT_EQ(origins, expected);
}

// Strips and fans become triangles with their front faces kept; points and
// lines are left out with a warning.
TEST(GltfBindPoseTest, StripsAndFansBecomeTriangles) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  struct Case {
    const char* what;
    int mode;
    std::vector<double> indices;
    // The file's triangles in terms of the quad's vertices v0..v3:
    std::vector<std::array<uint32_t, 3>> triangles;
  };
  // Strip 0 1 3 2: triangle i is (p[i], p[i+1], p[i+2]) with the first two
  // swapped for odd i: (0 1 3), then (3 1 2) turned to (1 2 3).
  // Fan 0 1 2 3: (p[0], p[i+1], p[i+2]): (0 1 2), (0 2 3).
  const Case cases[] = {
      {"strip", gltf::kTriangleStrip, {0, 1, 3, 2}, {{0, 1, 3}, {1, 2, 3}}},
      {"fan", gltf::kTriangleFan, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    QuadAccessors accessors;
    gltf::Document document = TwoBoneQuad({}, &accessors);
    const int indices = document.AddAccessor("SCALAR", c.indices, gltf::Stored(gltf::kUnsignedShort));
    const int lineIndices = document.AddAccessor("SCALAR", {0, 1}, gltf::Stored(gltf::kUnsignedShort));
    const auto edit = [&](JsonValue& json) {
      JsonValue& primitives = json["meshes"][0]["primitives"];
      primitives[0]["indices"] = indices;
      primitives[0]["mode"] = c.mode;
      JsonValue line = primitives[0];
      line["indices"] = lineIndices;
      line["mode"] = gltf::kLines;
      primitives.Push(line);
    };
    ASSERT_TRUE(gltf::WriteDocument(document, dir.File("quad.gltf"), gltf::Layout::kGltfWithBin, edit));
    om::dpm::Model model;
    std::string output;
    ASSERT_TRUE(CompileAndConvert(dir.path(), kImportKeep, &model, &output));
    EXPECT_NE(output.find("Warning"), std::string::npos) << "no warning for the skipped lines:\n" << output;
    ASSERT_EQ(model.meshes.size(), 1u);
    const om::dpm::Mesh& mesh = model.meshes[0];
    ASSERT_EQ(mesh.VertexCount(), 4u);
    const uint32_t v[4] = {static_cast<uint32_t>(VertexByUv(mesh, 0, 1)), static_cast<uint32_t>(VertexByUv(mesh, 1, 1)),
                           static_cast<uint32_t>(VertexByUv(mesh, 1, 0)), static_cast<uint32_t>(VertexByUv(mesh, 0, 0))};
    std::vector<std::array<uint32_t, 3>> expected;
    for (const auto& t : c.triangles) expected.push_back({v[t[0]], v[t[1]], v[t[2]]});
    EXPECT_EQ(CanonicalTriangles(TrianglesOf(mesh)), CanonicalTriangles(expected));
  }
}

// One mesh per material, named by the material's name, else its base colour
// image's file stem, else material_<i>; primitives without material go to
// "default".
TEST(GltfBindPoseTest, MeshesAreNamedAfterTheirMaterials) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  ScratchDir dir;
  QuadAccessors accessors;
  gltf::Document document = TwoBoneQuad({}, &accessors);
  const int faceMaterial = document.AddMaterial("", "textures/hero_face.png");  // 1
  const int plainMaterial = document.AddMaterial("");                          // 2
  const auto edit = [&](JsonValue& json) {
    JsonValue& primitives = json["meshes"][0]["primitives"];
    JsonValue face = primitives[0];
    face["material"] = faceMaterial;
    JsonValue plain = primitives[0];
    plain["material"] = plainMaterial;
    JsonValue none = primitives[0];
    none.Erase("material");
    primitives.Push(face);
    primitives.Push(plain);
    primitives.Push(none);
  };
  ASSERT_TRUE(gltf::WriteDocument(document, dir.File("quad.gltf"), gltf::Layout::kGltfWithBin, edit));
  om::dpm::Model model;
  ASSERT_TRUE(CompileAndConvert(dir.path(), kImportKeep, &model));
  std::vector<std::string> shaders;
  for (const om::dpm::Mesh& mesh : model.meshes) {
    shaders.push_back(mesh.entry.shader);
    EXPECT_EQ(mesh.VertexCount(), 4u) << mesh.entry.shader;
    EXPECT_EQ(mesh.TriangleCount(), 2u) << mesh.entry.shader;
  }
  std::sort(shaders.begin(), shaders.end());
  EXPECT_EQ(shaders, (std::vector<std::string>{"default", "hero_face", "material_2", "quad_skin"}));
}

}  // namespace
