// The importgltf command in-process against the compiler's project model:
// the quad model from a .gltf with its buffer in a file beside it (and as a
// .glb) checked resource by resource, a later `normals` leaving the file's
// normals, the failure message and the option errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compiler_session.h"
#include "files.h"
#include "gltf_command.h"
#include "gltf_test_model.h"
#include "gltf_uri.h"
#include "md5_command_harness.h"
#include "normals_command.h"
#include "om_schema.h"

namespace {

using Args = std::vector<std::pair<TokenType, std::string>>;

// The quad's JSON with its data: URI taken out: the buffer's bytes, and the
// text with the buffer's uri property replaced by `uri` (empty: none).
std::string WithoutDataUri(const std::string& text, const std::string& uri, std::vector<uint8_t>* bytes) {
  // The 8 skips the leading comma and the quoted key with its colon and opening quote, landing on
  // "data:"; end is the closing quote. The quad's JSON must hold exactly this property.
  const size_t start = text.find(",\"uri\":\"data:");
  const size_t end = text.find('"', start + 8);
  *bytes = DecodeDataUri(text.substr(start + 8, end - start - 8), "");
  // Drops the property together with its leading comma, or writes a plain uri property in its
  // place.
  return text.substr(0, start) + (uri.empty() ? "" : ",\"uri\":\"" + uri + "\"") + text.substr(end + 1);
}

// Writes the value low byte first.
void PutU32(Bytes* out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(value >> (8 * k)));
}

Bytes QuadGlb() {
  std::vector<uint8_t> bin;
  std::string json = WithoutDataUri(QuadGltf(), "", &bin);
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin.push_back(0);
  Bytes out;
  PutU32(&out, 0x46546C67);
  PutU32(&out, 2);
  // The total length counts the 12-byte header and each chunk's 8 bytes of length and type word
  // plus its data.
  PutU32(&out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  // Each chunk is its length, then a type word, then its bytes.
  PutU32(&out, static_cast<uint32_t>(json.size()));
  PutU32(&out, 0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  PutU32(&out, static_cast<uint32_t>(bin.size()));
  PutU32(&out, 0x004E4942);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

class GltfCommandTest : public testing::Test {
 protected:
  CommandRun Import(const std::string& file, const Args& options = {}) {
    Args args = {{String, file}};
    args.insert(args.end(), options.begin(), options.end());
    return harness_.Run(ImportGltfCommand, args);
  }

  ScratchDir scratch_;
  Md5CommandHarness harness_;
};

// The tokens the command parser gives for name: "quad" rate: 2.
const Args kNamedAtRate2 = {{Word, "name"}, {Punctuation, ":"}, {String, "quad"},
                            {Word, "rate"}, {Punctuation, ":"}, {Integer, "2"}};

ByteBuilder BigEndian() { return ByteBuilder(true); }

// Decodes one AX3FrameAnimation track (at *at) into per-frame values.
std::vector<std::vector<float>> DecodeTrack(const Bytes& data, size_t* at, uint32_t frames, int32_t* flags) {
  // Reads big-endian, as the resources are written, unlike the GLB words above.
  auto u32 = [&]() {
    const uint32_t v = (static_cast<uint32_t>(data[*at]) << 24) | (static_cast<uint32_t>(data[*at + 1]) << 16) |
                       (static_cast<uint32_t>(data[*at + 2]) << 8) | data[*at + 3];
    *at += 4;
    return v;
  };
  auto f32 = [&]() {
    const uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  };
  // A track is a bone-name reference, seven base floats, a flags word, then per frame only the
  // components whose flag bit is clear.
  u32();  // bone name
  std::vector<float> base(7);
  for (float& value : base) value = f32();
  *flags = static_cast<int32_t>(u32());
  std::vector<std::vector<float>> out(frames, base);
  for (auto& frame : out) {
    for (int c = 0; c < 7; ++c) {
      // A set bit c means component c keeps its base value in every frame.
      if (!(*flags & (1 << c))) frame[static_cast<size_t>(c)] = f32();
    }
    if (*flags & kTrackRotationWDerived) {
      // A derived w is rebuilt as the nonnegative part of a unit quaternion from x, y and z.
      frame[6] = std::sqrt(1.0f - frame[3] * frame[3] - frame[4] * frame[4] - frame[5] * frame[5]);
    }
  }
  return out;
}

void CheckQuadResources(Md5CommandHarness& harness) {
  const std::vector<MediaObject*> resources = harness.Resources();
  // The top-level resources come in the order skeleton, points, mesh, animation.
  ASSERT_EQ(resources.size(), 4u);
  StringEntry* quad = FindString("quad");
  ASSERT_NE(quad, nullptr);
  const uint32_t quadRef = Md5CommandHarness::Ref("quad");
  const uint32_t lower = Md5CommandHarness::Ref("lower");
  const uint32_t upper = Md5CommandHarness::Ref("upper");

  EXPECT_EQ(Md5CommandHarness::TypeOf(resources[0]), kTypeSkeleton);
  EXPECT_EQ(resources[0]->name, quad);
  ByteBuilder bones = BigEndian();
  // The expected bytes are built field by field in big-endian; bone names appear as string
  // references from Ref.
  bones.I32(2).I32(0).U32(lower).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1);
  bones.I32(1).U32(upper).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1);
  EXPECT_EQ(Md5CommandHarness::Data(resources[0]), bones.bytes());

  EXPECT_EQ(Md5CommandHarness::TypeOf(resources[1]), kType3DPoints);
  ByteBuilder points = BigEndian();
  points.I32(4).F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(2).F32(0).F32(1).F32(2);
  EXPECT_EQ(Md5CommandHarness::Data(resources[1]), points.bytes());
  const std::vector<MediaObject*> deform = Md5CommandHarness::Children(resources[1]);
  ASSERT_EQ(deform.size(), 1u);
  ByteBuilder blends = BigEndian();
  blends.U32(quadRef).I32(2).I32(2).U32(lower).U32(upper);
  blends.I32(1).I32(0).F32(1).I32(1).I32(1).F32(1);
  blends.I32(0).I32(0).I32(1).I32(1);
  EXPECT_EQ(Md5CommandHarness::Data(deform[0]), blends.bytes());
  EXPECT_EQ(harness.Hint(quad, kTypeSkeletalDeform, kHintWeight), 2);

  EXPECT_EQ(Md5CommandHarness::TypeOf(resources[2]), kTypeTriangleMesh);
  EXPECT_EQ(resources[2]->owner, quad);
  ByteBuilder mesh = BigEndian();
  mesh.U32(quadRef).I32(4).I32(2).I32(0).I32(1).I32(2).I32(3).I32(0).I32(2).I32(1).I32(2).I32(3).I32(1);
  EXPECT_EQ(Md5CommandHarness::Data(resources[2]), mesh.bytes());
  const std::vector<MediaObject*> meshChildren = Md5CommandHarness::Children(resources[2]);
  ASSERT_EQ(meshChildren.size(), 2u);
  EXPECT_EQ(Md5CommandHarness::TypeOf(meshChildren[0]), kTypeTexture);
  EXPECT_EQ(Md5CommandHarness::Data(meshChildren[0]), BigEndian().U32(Md5CommandHarness::Ref("skin")).bytes());
  const std::vector<MediaObject*> coordinates = Md5CommandHarness::Children(meshChildren[0]);
  ASSERT_EQ(coordinates.size(), 1u);
  EXPECT_EQ(Md5CommandHarness::Data(coordinates[0]),
            BigEndian().F32(0).F32(1).F32(1).F32(1).F32(0).F32(0).F32(1).F32(0).bytes());
  EXPECT_EQ(Md5CommandHarness::TypeOf(meshChildren[1]), kTypeNormals);
  ByteBuilder normals = BigEndian();
  // Each of the four vertices carries the file's normal (1, 0, 0).
  for (int v = 0; v < 4; ++v) normals.F32(1).F32(0).F32(0);
  EXPECT_EQ(Md5CommandHarness::Data(meshChildren[1]), normals.bytes());

  // The animation: 3 frames at 2 per second; "lower" keeps its pose, "upper"
  // turns about our +X (glTF's +Z) by 0, 45 and 90 degrees.
  EXPECT_EQ(Md5CommandHarness::TypeOf(resources[3]), kTypeFrameAnimation);
  EXPECT_EQ(resources[3]->name, FindString("bend"));
  const Bytes animation = Md5CommandHarness::Data(resources[3]);
  // The first 16 bytes: owner reference, 3 frames, 2 tracks and a rate of 2 as a float.
  EXPECT_EQ(Bytes(animation.begin(), animation.begin() + 16), BigEndian().U32(quadRef).I32(3).I32(2).F32(2).bytes());
  size_t at = 16;
  int32_t flags = 0;
  const auto lowerFrames = DecodeTrack(animation, &at, 3, &flags);
  // All six low bits set: the lower bone's position and rotation x, y, z never change.
  EXPECT_EQ(flags & 0x3F, 0x3F);
  for (const auto& frame : lowerFrames) EXPECT_EQ(frame, (std::vector<float>{0, 0, 0, 0, 0, 0, 1}));
  const auto upperFrames = DecodeTrack(animation, &at, 3, &flags);
  EXPECT_EQ(flags & 0x3F, 0x37);  // x of the rotation varies
  // x = sin(θ/2) and w = cos(θ/2) for θ = 0, 45, 90 degrees: 22.5 degrees gives 0.3827 and 0.9239,
  // and 45 degrees gives 0.7071 for both.
  const double x[3] = {0, 0.38268343236508978, 0.70710678118654752};
  const double w[3] = {1, 0.92387953251128674, 0.70710678118654752};
  for (int f = 0; f < 3; ++f) {
    // Position z stays 1 in every frame.
    EXPECT_EQ(upperFrames[f][2], 1.0f);
    EXPECT_NEAR(upperFrames[f][3], x[f], 1e-7);
    EXPECT_NEAR(upperFrames[f][6], w[f], 1e-7);
  }
  // The two tracks use up the resource exactly, with no bytes left over.
  EXPECT_EQ(at, animation.size());
}

TEST_F(GltfCommandTest, QuadWithItsBufferBesideIt) {
  std::vector<uint8_t> bin;
  // "%20" must decode to the space in the file written below, or the buffer would not be found.
  const std::string text = WithoutDataUri(QuadGltf(), "quad%20data.bin", &bin);
  ASSERT_TRUE(WriteFileText(scratch_.File("quad.gltf"), text));
  ASSERT_TRUE(WriteFileBytes(scratch_.File("quad data.bin"), Bytes(bin.begin(), bin.end())));
  const CommandRun run = Import(scratch_.File("quad.gltf"), kNamedAtRate2);
  ASSERT_FALSE(run.exited) << run.output;
  EXPECT_EQ(run.output, "   --- Import glTF\n       Input: " + scratch_.File("quad.gltf") +
                            "\n       Name: quad\n       Rate: 2 frames per second\n"
                            "       2 bones, 4 points, 1 meshes\n       Imported OK\n");
  CheckQuadResources(harness_);
  // Both files went through the host, so the dependency file names them.
  std::vector<std::string> loaded;
  for (const LoadedInput& input : ActiveSession().ProjectInputs(harness_.project())) loaded.push_back(input.path);
  // The .gltf is loaded first, then its buffer.
  EXPECT_EQ(loaded, (std::vector<std::string>{scratch_.File("quad.gltf"), scratch_.File("quad data.bin")}));

  // The file's normals stay; `normals` says so.
  const CommandRun normals = harness_.Run(NormalsCommand, {{Word, "name"}, {Punctuation, ":"}, {String, "quad"}});
  ASSERT_FALSE(normals.exited) << normals.output;
  // The `normals` command only warns and leaves the file's normals in place.
  EXPECT_NE(normals.output.find("[1] Warning: 1 mesh already had normals from the imported file; left as they were\n"),
            std::string::npos)
      << normals.output;
  // The mesh still has just Texture and Normals as children.
  EXPECT_EQ(Md5CommandHarness::Children(harness_.Resources()[2]).size(), 2u);
}

TEST_F(GltfCommandTest, QuadAsGlb) {
  ASSERT_TRUE(WriteFileBytes(scratch_.File("quad.glb"), QuadGlb()));
  // The GLB with its embedded binary chunk must give the same resources as the two-file form.
  const CommandRun run = Import(scratch_.File("quad.glb"), kNamedAtRate2);
  ASSERT_FALSE(run.exited) << run.output;
  CheckQuadResources(harness_);
}

TEST_F(GltfCommandTest, RefusedFileEndsTheRunAndAddsNothing) {
  std::vector<uint8_t> bin;
  // The buffer bytes are never written, so missing.bin does not exist.
  ASSERT_TRUE(WriteFileText(scratch_.File("quad.gltf"), WithoutDataUri(QuadGltf(), "missing.bin", &bin)));
  const CommandRun run = Import(scratch_.File("quad.gltf"), kNamedAtRate2);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  const std::string file = scratch_.File("quad.gltf");
  EXPECT_NE(run.output.find("glTF import failed\n       " + file + ": /buffers/0/uri: cannot read " +
                            scratch_.File("missing.bin") + ": No such file or directory\n"),
            std::string::npos)
      << run.output;
  // A refused file leaves the project with no resources at all.
  EXPECT_TRUE(harness_.Resources().empty());
}

TEST_F(GltfCommandTest, OptionErrors) {
  ASSERT_TRUE(WriteFileText(scratch_.File("quad.gltf"), QuadGltf()));
  // Each case pairs options with the expected text; "%s" stands for the file path, substituted
  // below.
  const struct {
    Args options;
    const char* message;
  } cases[] = {
      {{{Word, "rate"}, {Punctuation, ":"}, {Integer, "0"}}, "[1] The rate 0 is not a number above 0\n"},
      {{{Word, "scale"}, {Punctuation, ":"}, {String, "2"}}, "[1] Syntax error\n"},
      {{{Word, "axes"}, {Punctuation, ":"}, {Word, "yup"}}, "[1] Unknown axes setting (zup or keep)\n"},
      {{{Word, "skin"}, {Punctuation, ":"}, {String, "other"}},
       "glTF import failed\n       %s: /skins: no skin is named \"other\"\n"},
  };
  for (const auto& c : cases) {
    // Reset so each case starts from an empty project.
    harness_.Reset();
    const CommandRun run = Import(scratch_.File("quad.gltf"), c.options);
    EXPECT_TRUE(run.exited);
    std::string message = c.message;
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, scratch_.File("quad.gltf"));
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
  }
}

TEST_F(GltfCommandTest, AnimationsCanBeLeftOut) {
  ASSERT_TRUE(WriteFileText(scratch_.File("quad.gltf"), QuadGltf()));
  // The unknown option "extra" draws a warning rather than ending the run.
  const CommandRun run = Import(scratch_.File("quad.gltf"), {{Word, "noanimations"}, {Word, "extra"}});
  ASSERT_FALSE(run.exited) << run.output;
  EXPECT_NE(run.output.find("       Animations skipped\n[1] Warning: unknown option extra ignored\n"), std::string::npos)
      << run.output;
  // Skeleton, points and mesh only; the animation is left out.
  EXPECT_EQ(harness_.Resources().size(), 3u);
}

}  // namespace
