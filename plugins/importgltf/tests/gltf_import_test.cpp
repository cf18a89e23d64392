// The glTF import from text to model, without the project: the quad model's
// bind pose and its frames under each interpolation, worked out by hand; the
// axes and scale options; and the refusals, each with its JSON path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gltf_error.h"
#include "gltf_import.h"
#include "gltf_test_model.h"

namespace {

// Refuses every file; remembers the path asked for.
class NoFiles : public GltfFileSource {
 public:
  // Records the path before refusing, so a test can see how a buffer URI was resolved even though
  // the import then stops with a refusal at refusalPath.
  const uint8_t* Load(const std::string& path, const std::string& refusalPath, size_t*) override {
    asked = path;
    Refuse(refusalPath, "cannot read %s: no such file", path.c_str());
  }
  std::string asked;
};

// Imports the text as if it were read from "dir/model.gltf", so relative URIs resolve under
// "dir/". With NoFiles as the file source, only buffers held in data URIs can be read; any outside
// file ends the import with a refusal.
GltfModel Import(const std::string& text, const GltfImportOptions& options = GltfImportOptions()) {
  NoFiles files;
  return ImportGltfModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "dir/model.gltf", options, &files);
}

// Returns the refusal the import throws. If the file is accepted instead, the test is marked
// failed and a default refusal is returned, so the caller's checks on path and reason fail rather
// than crash.
GltfRefusal RefusalOf(const std::string& text, const GltfImportOptions& options = GltfImportOptions()) {
  try {
    Import(text, options);
  } catch (const GltfRefusal& refusal) {
    return refusal;
  }
  ADD_FAILURE() << "the file was accepted";
  return GltfRefusal{};
}

constexpr double kS22 = 0.38268343236508978;  // sin 22.5 degrees
constexpr double kC22 = 0.92387953251128674;
constexpr double kS45 = 0.70710678118654752;

// A pose is 7 values: position x y z, then the rotation quaternion x y z w, so the identity
// rotation ends in 1. The tolerance of 2e-7 allows for float rounding of values near 1.
void ExpectPose(const ModelPose& pose, const std::vector<double>& expected, const std::string& what) {
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(pose.values[k], expected[static_cast<size_t>(k)], 2e-7) << what << " value " << k;
}

// Options that differ from the defaults only in the frame rate, in frames per second.
GltfImportOptions Rate(double rate) {
  GltfImportOptions options;
  options.rate = rate;
  return options;
}

TEST(GltfImport, QuadBindPoseInOurAxes) {
  // Default options map glTF axes into ours, with no scale and the default frame rate.
  const GltfModel model = Import(QuadGltf());
  // Bones in the skin's order; glTF (x, y, z) is our (z, x, y), so joint 1's
  // offset (0, 1, 0) becomes (0, 0, 1).
  ASSERT_EQ(model.bones.size(), 2u);
  // The root joint has no parent (-1); "upper" points at bone 0 by its index in the skin.
  EXPECT_EQ(model.bones[0].name, "lower");
  EXPECT_EQ(model.bones[0].parent, -1);
  EXPECT_EQ(model.bones[1].name, "upper");
  EXPECT_EQ(model.bones[1].parent, 0);
  // Per bone: position (3) then quaternion (4). Both joints are unrotated, and only "upper" is
  // offset, one unit up our z.
  const float expectedBones[2][7] = {{0, 0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 1}};
  for (int b = 0; b < 2; ++b) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(model.bones[static_cast<size_t>(b)].position[k], expectedBones[b][k]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(model.bones[static_cast<size_t>(b)].rotation[k], expectedBones[b][3 + k]);
  }
  // Points in first-use order: (0,0,0) (1,0,0) (0,2,0) (1,2,0) mapped.
  EXPECT_EQ(model.points, (LargeVector<float>{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 2}));
  // The two lower points belong to blend 0 and the two upper points to blend 1. Each blend has one
  // influence, so each point follows exactly one bone.
  EXPECT_EQ(model.pointBlend, (LargeVector<uint32_t>{0, 0, 1, 1}));
  // Count is the number of distinct blends, not of points: four points share two blends.
  ASSERT_EQ(model.blends.Count(), 2u);
  EXPECT_EQ(model.blends.influences[0].bone, 0u);
  EXPECT_EQ(model.blends.influences[1].bone, 1u);
  EXPECT_EQ(model.blends.influences[1].weight, 1.0f);
  ASSERT_EQ(model.meshes.size(), 1u);
  const ModelMesh& mesh = model.meshes[0];
  EXPECT_EQ(mesh.texture, "skin");
  // Each vertex refers to a point by index. Here the four vertices and four points match one to
  // one.
  EXPECT_EQ(mesh.vertexPoints, (LargeVector<uint32_t>{0, 1, 2, 3}));
  // glTF's counter-clockwise (0 1 2) (2 1 3) stored clockwise.
  EXPECT_EQ(mesh.corners, (LargeVector<uint32_t>{0, 2, 1, 2, 3, 1}));
  // Two coordinates per vertex, in the vertices' order.
  EXPECT_EQ(mesh.uv, (LargeVector<float>{0, 1, 1, 1, 0, 0, 1, 0}));
  // The file's +Z normal (the front) is our +X.
  EXPECT_EQ(mesh.normals, (LargeVector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
  // The unchanged quad must import without any warning; the tests below compare warnings against
  // this clean baseline.
  EXPECT_TRUE(model.warnings.empty());
}

// Frames of joint "upper" at rate 2 (t = 0, 0.5, 1) for each interpolation.
TEST(GltfImport, QuadFramesPerInterpolation) {
  // One interpolation case: the quad's animation with its sampler changed, and the expected pose
  // of bone 1 at each of the three frames.
  struct Case {
    const char* name;
    QuadVariant variant;
    std::vector<std::vector<double>> frames;  // per frame: position, rotation of bone 1
  };
  // With STEP the first key holds until the second key's time. So the half-way frame still shows
  // the identity, and only the last frame shows the 90 degree turn.
  QuadVariant step;
  step.interpolation = "STEP";
  QuadVariant cubicRotation;
  cubicRotation.interpolation = "CUBICSPLINE";
  // CUBICSPLINE output holds, per key, an in-tangent, the value and an out-tangent, so two VEC4
  // keys take 24 floats. With all tangents zero, u = 1/2 gives the plain average (0, 0, 0.354,
  // 0.854). Its length is 0.924, so it matches kS22 and kC22 only if the result is renormalized.
  cubicRotation.values = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,  //
                          0, 0, 0, 0, 0, 0, 0.70710678f, 0.70710678f, 0, 0, 0, 0};
  // Translation from y = 1 to y = 3 with an out-tangent (2, 0, 0) at the
  // first key: at u = 1/2, h00 = h01 = 1/2 and h10 = 1/8, so (1/4, 2, 0).
  QuadVariant cubicTranslation;
  cubicTranslation.path = "translation";
  cubicTranslation.interpolation = "CUBICSPLINE";
  // Per key: in-tangent, value, out-tangent, three floats each. The out-tangent (2, 0, 0) sits on
  // glTF x, which is our y. That is why the 1/4 appears in the second slot of the expected pose,
  // while glTF y (1 to 3) lands in our z.
  cubicTranslation.values = {0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
  QuadVariant linearTranslation;
  linearTranslation.path = "translation";
  // Two plain keys, y = 1 and y = 3; the half-way frame is their mean, 2.
  linearTranslation.values = {0, 1, 0, 0, 3, 0};
  const std::vector<Case> cases = {
      {"LINEAR rotation", QuadVariant(),
       {{0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, kS22, 0, 0, kC22}, {0, 0, 1, kS45, 0, 0, kS45}}},
      {"STEP rotation", step, {{0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, kS45, 0, 0, kS45}}},
      {"CUBICSPLINE rotation", cubicRotation,
       {{0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, kS22, 0, 0, kC22}, {0, 0, 1, kS45, 0, 0, kS45}}},
      {"LINEAR translation", linearTranslation, {{0, 0, 1, 0, 0, 0, 1}, {0, 0, 2, 0, 0, 0, 1}, {0, 0, 3, 0, 0, 0, 1}}},
      {"CUBICSPLINE translation", cubicTranslation,
       {{0, 0, 1, 0, 0, 0, 1}, {0, 0.25, 2, 0, 0, 0, 1}, {0, 0, 3, 0, 0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The quad's keys span one second, so rate 2 samples them at t = 0, 0.5 and 1.
    const GltfModel model = Import(QuadGltf(c.variant), Rate(2));
    ASSERT_EQ(model.animations.size(), 1u);
    const ModelAnimation& animation = model.animations[0];
    EXPECT_EQ(animation.name, "bend");
    EXPECT_EQ(animation.rate, 2.0f);
    // One second times 2 frames per second, plus the frame at the start, gives 3.
    ASSERT_EQ(animation.frameCount, 3u);
    for (uint32_t f = 0; f < 3; ++f) {
      // Poses are stored bone by bone, each bone holding frameCount frames, so bone b at frame f
      // is at b * frameCount + f. Bone 0 has no channel and stays at its rest pose in every frame.
      ExpectPose(animation.poses[0 * 3 + f], {0, 0, 0, 0, 0, 0, 1}, "lower frame " + std::to_string(f));
      ExpectPose(animation.poses[1 * 3 + f], c.frames[f], "upper frame " + std::to_string(f));
    }
  }
}

TEST(GltfImport, FrameCountRoundsHalvesUp) {
  // 1 s at 2.5 frames per second: 2.5 frames rounded up to 3, plus the first.
  EXPECT_EQ(Import(QuadGltf(), Rate(2.5)).animations[0].frameCount, 4u);
  // 2.4 frames round to 2, plus the first frame, gives 3.
  EXPECT_EQ(Import(QuadGltf(), Rate(2.4)).animations[0].frameCount, 3u);
  // Keys from 0.25 s to 1 s: the first frame is at the first key.
  QuadVariant late;
  // 0.75 s at 4 frames per second is 3 frames, plus the first, giving 4. Frame 0 falls at 0.25 s,
  // not 0 s, where the sampler gives its first key.
  late.times = {0.25f, 1.0f};
  const GltfModel model = Import(QuadGltf(late), Rate(4));
  ASSERT_EQ(model.animations[0].frameCount, 4u);
  // At the first key the rotation is still the identity, and the translation is the node's rest
  // offset.
  ExpectPose(model.animations[0].poses[1 * 4 + 0], {0, 0, 1, 0, 0, 0, 1}, "first frame");
}

// Animations are found by name: a name used twice gets the second one's index.
TEST(GltfImport, RepeatedAnimationNamesAreMadeUnique) {
  // Puts an empty animation, also named "bend", before the quad's own, so the quad's animation
  // becomes the second one.
  const GltfModel model = Import(
      Replaced(QuadGltf(), "\"animations\":[", "\"animations\":[{\"name\":\"bend\",\"channels\":[],\"samplers\":[]},"));
  ASSERT_EQ(model.animations.size(), 2u);
  EXPECT_EQ(model.animations[0].name, "bend");
  // With no channels there is no time span, so the empty animation still gets its single first
  // frame.
  EXPECT_EQ(model.animations[0].frameCount, 1u);
  EXPECT_EQ(model.animations[1].name, "bend_1");
  EXPECT_EQ(model.warnings, (std::vector<std::string>{"a second animation bend is called bend_1"}));
}

// Where the joint's own translation differs from its bind transform, the
// skeleton takes the bind transform and the frames the node's values.
TEST(GltfImport, RestValuesFillFramesBindWinsForTheSkeleton) {
  const GltfModel model =
      Import(Replaced(QuadGltf(), "\"translation\":[0,1,0]", "\"translation\":[0,1.5,0]"), Rate(1));
  // The skeleton's rest offset comes from the bind transform (1 up), not from the node's edited
  // 1.5.
  EXPECT_EQ(model.bones[1].position[2], 1.0f);
  // At rate 1 there are 2 frames, so bone 1's first frame is at 1 * 2 + 0. The channel animates
  // only rotation, so the translation comes from the node's own value, 1.5.
  ExpectPose(model.animations[0].poses[1 * 2 + 0], {0, 0, 1.5, 0, 0, 0, 1}, "frame 0");
}

TEST(GltfImport, AxesKeepAndScale) {
  GltfImportOptions options = Rate(2);
  // zUp false keeps glTF's axes as they are, and scale multiplies every length by 2.
  options.axes.zUp = false;
  options.axes.scale = 2;
  const GltfModel model = Import(QuadGltf(), options);
  // The joint's offset (0, 1, 0) stays on y and doubles to 2.
  EXPECT_EQ(model.bones[1].position[1], 2.0f);
  // The points are the glTF points unmoved: (1, 0, 0) becomes (2, 0, 0) and (0, 2, 0) becomes (0,
  // 4, 0).
  EXPECT_EQ(model.points, (LargeVector<float>{0, 0, 0, 2, 0, 0, 0, 4, 0, 2, 4, 0}));
  // The normal keeps its direction on z and its unit length, so the scale does not reach normals.
  EXPECT_EQ(model.meshes[0].normals[2], 1.0f);
  // Without the axis mapping, the turn about glTF z stays in the quaternion's z slot. The half-way
  // frame is therefore (0, 0, kS22, kC22), with the doubled offset.
  ExpectPose(model.animations[0].poses[1 * 3 + 1], {0, 2, 0, 0, 0, kS22, kC22}, "frame 1");
}

// A uniform 0.01 on a node above the skeleton (the inverse bind matrices
// relative to it) is baked into positions and translations.
TEST(GltfImport, UniformScaleAboveTheSkeletonIsBaked) {
  // Swaps the scene's second root for a new node 3. The next edit appends node 3 after the node
  // with translation [0,1,0], scaling by 0.01 and holding node 1 as its child.
  std::string text = Replaced(QuadGltf(), "\"scenes\":[{\"nodes\":[0,1]}]", "\"scenes\":[{\"nodes\":[0,3]}]");
  text = Replaced(text, "\"translation\":[0,1,0]}", "\"translation\":[0,1,0]},{\"scale\":[0.01,0.01,0.01],\"children\":[1]}");
  const GltfModel model = Import(text, Rate(2));
  // 1 unit of offset times 0.01.
  EXPECT_NEAR(model.bones[1].position[2], 0.01, 1e-9);
  // points[11] is our z of the fourth point (glTF y = 2), so 0.02; points[10] is our y (glTF x =
  // 1), so 0.01.
  EXPECT_NEAR(model.points[11], 0.02, 1e-9);
  EXPECT_NEAR(model.points[10], 0.01, 1e-9);
  // Scaling leaves the last frame's 90 degree rotation unchanged and shrinks only its translation.
  ExpectPose(model.animations[0].poses[1 * 3 + 2], {0, 0, 0.01, kS45, 0, 0, kS45}, "frame 2");
}

TEST(GltfImport, Refusals) {
  struct Case {
    const char* from;
    const char* to;
    const char* path;
    const char* reason;  // the start of the reason
  };
  // Each case makes one text replacement in the quad and expects the refusal at the given JSON
  // path, with a reason starting as given.
  const Case cases[] = {
      {"\"version\":\"2.0\"", "\"version\":\"1.0\"", "/asset/version", "glTF version \"1.0\" is not 2.x"},
      {"{\"asset\"", "{\"extensionsRequired\":[\"KHR_draco_mesh_compression\"],\"asset\"", "/extensionsRequired/0",
       "the required extension KHR_draco_mesh_compression is not supported"},
      {"\"indices\":3", "\"indices\":99", "/meshes/0/primitives/0/indices", "index 99 is not below the 9 accessors"},
      {"\"count\":4,\"type\":\"VEC3\"", "\"count\":5,\"type\":\"VEC3\"", "/accessors/0",
       "5 elements of 12 bytes do not fit in bufferView 0 (48 bytes)"},
      {"\"byteLength\":48}", "\"byteLength\":4800}", "/bufferViews/0", "4800 bytes from byte 0 do not fit in buffer 0"},
      {"\"mesh\":0,\"skin\":0}", "\"mesh\":0,\"skin\":0,\"children\":[2]}", "/nodes/1/children/0",
       "node 2 already is a child of node 0"},
      {"\"name\":\"upper\",", "\"name\":\"upper\",\"children\":[1],", "/nodes/1/children/0", "node 2 is its own ancestor"},
      {"\"joints\":[1,2]", "\"joints\":[1,1]", "/skins/0/joints/1", "node 1 is listed twice"},
      {"\"joints\":[1,2]", "\"joints\":[1]", "/meshes/0/primitives/0/attributes/JOINTS_0",
       "element 2 names joint 1 of a skin with 1 joints"},
      {"\"material\":0}", "\"material\":0,\"mode\":9}", "/meshes/0/primitives/0/mode", "9 is not a primitive mode"},
      {"\"material\":0}", "\"material\":1}", "/meshes/0/primitives/0/material", "index 1 is not below the 1 materials"},
      {"\"NORMAL\":6", "\"NORMAL\":5", "/meshes/0/primitives/0/attributes/NORMAL", "accessor 5 is VEC2, NORMAL needs VEC3"},
      {"\"POSITION\":0,", "", "/meshes/0/primitives/0/attributes", "the primitive has no POSITION"},
      {"\"interpolation\":\"LINEAR\"", "\"interpolation\":\"SMOOTH\"", "/animations/0/samplers/0/interpolation",
       "\"SMOOTH\" is not STEP, LINEAR or CUBICSPLINE"},
      {"\"path\":\"rotation\"", "\"path\":\"pointer\"", "/animations/0/channels/0/target/path", "\"pointer\" is not"},
      {"\"interpolation\":\"LINEAR\"", "\"interpolation\":\"CUBICSPLINE\"", "/animations/0/samplers/0/output",
       "2 elements for 2 keys; CUBICSPLINE needs 6"},
      {"base64,", "base64,!", "/buffers/0/uri", "character"},
      {"\"name\":\"lower\",", "\"name\":\"lower\",\"scale\":[1,2,1],", "/nodes/1",
       "joint \"lower\": the world scale is not uniform (1 2 1)"},
      {"\"name\":\"upper\",", "\"name\":\"upper\",\"scale\":[2,2,2],", "/nodes/2",
       "joint \"upper\": the world scale 2 differs from joint \"lower\"'s 1"},
      {"\"scene\":0", "\"scene\":1", "/scene", "index 1 is not below the 1 scenes"},
      {"\"skin\":0}", "\"skin\":\"0\"}", "/nodes/0/skin", "a string is not an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const std::string text = Replaced(QuadGltf(), c.from, c.to);
    // Guards against a "from" text that does not occur in the quad, which would silently test the
    // unchanged file.
    ASSERT_NE(text, QuadGltf());
    const GltfRefusal refusal = RefusalOf(text);
    EXPECT_EQ(refusal.path, c.path);
    // Only the start of the reason is compared, so each reason may carry more detail after it.
    EXPECT_EQ(refusal.reason.compare(0, std::string(c.reason).size(), c.reason), 0) << refusal.reason;
  }
}

TEST(GltfImport, RefusalsOfTheWholeFileAndOfTheOptions) {
  // JSON cut short after its first key. Only the first 24 characters of the reason are checked,
  // since the parser's detail follows.
  EXPECT_EQ(RefusalOf("{\"asset\":").reason.compare(0, 24, "the JSON text is not val"), 0);
  // Valid JSON, but the top level must be an object.
  EXPECT_EQ(RefusalOf("[1]").reason, "the JSON text is not an object");
  GltfImportOptions options;
  // The skinName option picks a skin by name; a name that no skin has is refused at the skins
  // array.
  options.skinName = "nope";
  const GltfRefusal refusal = RefusalOf(QuadGltf(), options);
  EXPECT_EQ(refusal.path, "/skins");
  EXPECT_EQ(refusal.reason, "no skin is named \"nope\"");
  // An index that names no vertex.
  QuadVariant badIndex;
  // The sixth index (element 5) is 4, but POSITION has only 4 vertices, numbered 0 to 3.
  badIndex.indices = {0, 1, 2, 2, 1, 4};
  const GltfRefusal index = RefusalOf(QuadGltf(badIndex));
  EXPECT_EQ(index.path, "/meshes/0/primitives/0/indices");
  EXPECT_EQ(index.reason, "element 5 is 4, not below the 4 vertices of POSITION");
  // Keys 100000 s apart at 30 frames per second: far more frames than a file this small may give.
  QuadVariant long_;
  // At the default rate of 30 frames per second, 100000 s gives 3000000 frames plus the first,
  // 3000001. The import refuses the animation as a whole rather than sampling it.
  long_.times = {0.0f, 100000.0f};
  const GltfRefusal frames = RefusalOf(QuadGltf(long_));
  EXPECT_EQ(frames.path, "/animations/0");
  const std::string tooMany = "100000 s at 30 frames per second make 3000001 frames of 3 bones and channels, more than";
  EXPECT_EQ(frames.reason.compare(0, tooMany.size(), tooMany), 0) << frames.reason;
  // Key times must rise.
  QuadVariant backwards;
  // Key 1's time must be strictly greater than key 0's.
  backwards.times = {1.0f, 0.0f};
  const GltfRefusal times = RefusalOf(QuadGltf(backwards));
  EXPECT_EQ(times.path, "/animations/0/samplers/0/input");
  EXPECT_EQ(times.reason, "key 1 at 0 s is not after key 0 at 1 s");
}

// A buffer beside the .gltf: its URI percent-decoded and resolved against
// the .gltf's folder.
TEST(GltfImport, RelativeBufferUriIsDecodedBesideTheFile) {
  // Points buffer 0 at a relative, percent-encoded file. The old data URI text is kept as the
  // value of a "comment" property, so the JSON stays valid.
  const std::string text =
      Replaced(QuadGltf(), "\"uri\":\"data:", "\"uri\":\"sub/my%20mesh.bin\",\"comment\":\"data:");
  NoFiles files;
  try {
    // The .gltf's own path gives the folder, "dir/", that relative URIs are resolved against.
    ImportGltfModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "dir/model.gltf", GltfImportOptions(),
                    &files);
    ADD_FAILURE() << "accepted";
  } catch (const GltfRefusal& refusal) {
    // The file source refuses at the path it was handed, the buffer's uri.
    EXPECT_EQ(refusal.path, "/buffers/0/uri");
  }
  // %20 is decoded to a space, and the name is joined to the .gltf's folder.
  EXPECT_EQ(files.asked, "dir/sub/my mesh.bin");
}

TEST(GltfImport, PrimitivesWithoutMaterialTexcoordsOrNormals) {
  // Drops the material, then the TEXCOORD_0 and NORMAL attributes, leaving a primitive with only
  // positions, joints and weights.
  std::string text = Replaced(QuadGltf(), ",\"material\":0", "");
  text = Replaced(text, ",\"TEXCOORD_0\":5,\"NORMAL\":6", "");
  const GltfModel model = Import(text);
  ASSERT_EQ(model.meshes.size(), 1u);
  // A primitive without a material takes the texture name "default".
  EXPECT_EQ(model.meshes[0].texture, "default");
  // Each of the 4 vertices gets the coordinates (0, 0).
  EXPECT_EQ(model.meshes[0].uv, LargeVector<float>(8, 0.0f));
  EXPECT_TRUE(model.meshes[0].normals.empty());
  // One warning covers all primitives without TEXCOORD_0; a missing NORMAL only leaves the normals
  // empty and adds no warning.
  EXPECT_EQ(model.warnings, (std::vector<std::string>{"primitives without TEXCOORD_0 get texture coordinates 0"}));
}

// A triangle strip over the four corners gives the same two faces.
TEST(GltfImport, StripsAndFansBecomeTriangles) {
  QuadVariant strip;
  strip.indices = {0, 1, 2, 3};
  // Mode 5 is a triangle strip, so the four indices make two triangles.
  const GltfModel fromStrip = Import(Replaced(QuadGltf(strip), "\"material\":0}", "\"material\":0,\"mode\":5}"));
  // Strip triangles (0 1 2) (1 3 2), stored clockwise.
  EXPECT_EQ(fromStrip.meshes[0].corners, (LargeVector<uint32_t>{0, 2, 1, 1, 2, 3}));
  QuadVariant fan;
  fan.indices = {0, 1, 3, 2};
  // Mode 6 is a triangle fan around index 0.
  const GltfModel fromFan = Import(Replaced(QuadGltf(fan), "\"material\":0}", "\"material\":0,\"mode\":6}"));
  // Fan triangles (1 3 0) (3 2 0): vertices in first-use order 1 3 0 2.
  EXPECT_EQ(fromFan.meshes[0].vertexPoints, (LargeVector<uint32_t>{0, 1, 2, 3}));
  // In our axes: old 1 (1, 0, 0) is (0, 1, 0), old 3 (1, 2, 0) is (0, 1, 2), old 0 is the origin,
  // and old 2 (0, 2, 0) is (0, 0, 2).
  EXPECT_EQ(fromFan.points, (LargeVector<float>{0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(fromFan.meshes[0].corners, (LargeVector<uint32_t>{0, 2, 1, 1, 2, 3}));
  // Mode 0 is points. Such a primitive is skipped with a warning, and here that leaves no mesh at
  // all.
  const GltfModel points = Import(Replaced(QuadGltf(), "\"material\":0}", "\"material\":0,\"mode\":0}"));
  EXPECT_TRUE(points.meshes.empty());
  EXPECT_EQ(points.warnings, (std::vector<std::string>{"1 primitive of points or lines skipped"}));
}

}  // namespace
