// The glTF writer's bytes, worked out by hand from the glTF layout: accessor
// packing (normalized, stride, offset, sparse), base64 and the GLB chunks.
#include "gltf_writer.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <string>
#include <vector>

namespace {

// Copies `count` bytes starting at `offset`. The caller keeps offset + count within the vector,
// and the casts turn the size_t bounds into iterator offsets.
Bytes Slice(const Bytes& bytes, size_t offset, size_t count) {
  return Bytes(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + count));
}

// Element i starts at byteOffset + i * byteStride, which gives 4 and 12 here. The view is 4 + 8 +
// 4 = 16 bytes long.
TEST(GltfWriterTest, StridedNormalizedAccessorPlacesFillerAndValues) {
  gltf::Document document;
  gltf::AccessorForm form = gltf::Stored(gltf::kUnsignedShort, true);
  form.byteStride = 8;
  form.byteOffset = 4;
  // 0.5 * 65535 = 32767.5 rounds to 32768 = 0x8000; 1/65535 * 65535 = 1.
  ASSERT_EQ(document.AddAccessor("VEC2", {0.0, 1.0, 0.5, 1.0 / 65535.0}, form), 0);
  // The first four bytes are the filler before the accessor's byteOffset. Bytes 8 to 11 are the
  // gap between one element's 4 bytes and the next stride. Values are little-endian, so 0x8000 is
  // written as 00 80.
  const Bytes expected = {0xEE, 0xEE, 0xEE, 0xEE, 0x00, 0x00, 0xFF, 0xFF,
                          0xEE, 0xEE, 0xEE, 0xEE, 0x00, 0x80, 0x01, 0x00};
  EXPECT_EQ(document.Binary(), expected);
  // The whole text is compared, so member order matters. The accessor names its byteOffset and
  // normalized flag, the view names its stride, and the buffer has no uri.
  EXPECT_EQ(document.ToJson().Dump(),
            "{\"asset\":{\"version\":\"2.0\",\"generator\":\"orlume media tests\"},"
            "\"accessors\":[{\"bufferView\":0,\"byteOffset\":4,\"componentType\":5123,\"normalized\":true,"
            "\"count\":2,\"type\":\"VEC2\"}],"
            "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":16,\"byteStride\":8}],"
            "\"buffers\":[{\"byteLength\":16}]}");
}

// A compressed view keeps its place in the fallback buffer (its elements
// padded to the stride) and its compressed bytes in buffer 0, which decode
// back to the plainly packed elements.
TEST(GltfWriterTest, CompressedViewsDecodeToThePackedElements) {
  gltf::Document document;
  gltf::AccessorForm form = gltf::Stored(gltf::kUnsignedShort);
  form.byteStride = 8;
  form.meshopt = gltf::Meshopt::kAttributes;
  // A VEC3 of unsigned shorts is 6 bytes, padded to the stride of 8, so the two elements take 16
  // bytes of the fallback buffer.
  document.AddAccessor("VEC3", {1, 2, 3, 4, 5, 6}, form);
  gltf::AccessorForm indexForm = gltf::Stored(gltf::kUnsignedShort);
  indexForm.meshopt = gltf::Meshopt::kTriangles;
  // The three 2-byte indices follow at fallback offset 16. Together with the vertex view they make
  // up the 24 bytes the fallback buffer reports.
  document.AddAccessor("SCALAR", {0, 1, 1}, indexForm);
  JsonValue json = document.ToJson();
  EXPECT_EQ(json["extensionsUsed"].Dump(), "[\"EXT_meshopt_compression\"]");
  EXPECT_EQ(json["buffers"][1].Dump(),
            "{\"byteLength\":24,\"extensions\":{\"EXT_meshopt_compression\":{\"fallback\":true}}}");
  EXPECT_EQ(json["bufferViews"][0]["byteLength"].Dump(), "16");
  EXPECT_EQ(json["bufferViews"][1]["byteOffset"].Dump(), "16");

  JsonValue& vertices = json["bufferViews"][0]["extensions"]["EXT_meshopt_compression"];
  EXPECT_EQ(vertices["mode"].Dump(), "\"ATTRIBUTES\"");
  const Bytes& binary = document.Binary();
  uint8_t decoded[16];
  // The vertex decoder takes the element count (2) and the element size, here the stride of 8, and
  // answers 0 on success.
  ASSERT_EQ(meshopt_decodeVertexBuffer(decoded, 2, 8, binary.data() + size_t(vertices["byteOffset"].number()),
                                       size_t(vertices["byteLength"].number())),
            0);
  // The padding bytes come back as the 0xEE filler, so the compressed data covers the whole stride
  // and not only the 6 value bytes.
  EXPECT_EQ(Bytes(decoded, decoded + 16), (Bytes{1, 0, 2, 0, 3, 0, 0xEE, 0xEE, 4, 0, 5, 0, 6, 0, 0xEE, 0xEE}));

  JsonValue& indices = json["bufferViews"][1]["extensions"]["EXT_meshopt_compression"];
  EXPECT_EQ(indices["mode"].Dump(), "\"TRIANGLES\"");
  uint16_t triangle[3];
  // The index decoder takes 3 indices of 2 bytes each. TRIANGLES mode needs a count that is a
  // multiple of three.
  ASSERT_EQ(meshopt_decodeIndexBuffer(triangle, 3, 2, binary.data() + size_t(indices["byteOffset"].number()),
                                      size_t(indices["byteLength"].number())),
            0);
  EXPECT_EQ(std::vector<uint16_t>(triangle, triangle + 3), (std::vector<uint16_t>{0, 1, 1}));
}

// The accessor has no bufferView. Only elements 1 and 3 are stored, as a 1-byte index list and a
// float value list.
TEST(GltfWriterTest, SparseAccessorWithoutBaseStoresOnlyTheListedElements) {
  gltf::Document document;
  gltf::AccessorForm form;
  form.sparseIndices = {1, 3};
  form.sparseIndexType = gltf::kUnsignedByte;
  form.sparseWithoutBase = true;
  // Elements 0 and 2 are 0.0, as sparseWithoutBase requires for every element not listed.
  document.AddAccessor("SCALAR", {0.0, 2.0, 0.0, 5.0}, form);
  // Indices 1, 3 as bytes, two zeros to align the next view; 2.0f = 0x40000000, 5.0f = 0x40A00000.
  const Bytes expected = {1, 3, 0, 0, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xA0, 0x40};
  EXPECT_EQ(document.Binary(), expected);
  JsonValue json = document.ToJson();
  // count is every element (4), while sparse.count is the listed ones (2). The index view is 0 and
  // the value view is 1.
  EXPECT_EQ(json["accessors"][0].Dump(),
            "{\"componentType\":5126,\"count\":4,\"type\":\"SCALAR\",\"sparse\":{\"count\":2,"
            "\"indices\":{\"bufferView\":0,\"componentType\":5121},\"values\":{\"bufferView\":1}}}");
  // The values view starts after the 2 index bytes and 2 alignment bytes, and holds 2 floats, 8
  // bytes.
  EXPECT_EQ(json["bufferViews"][1].Dump(), "{\"buffer\":0,\"byteOffset\":4,\"byteLength\":8}");
}

TEST(GltfWriterTest, SignedComponentsAndBounds) {
  gltf::Document document;
  gltf::AccessorForm form = gltf::Stored(gltf::kByte, true);
  form.minMax = true;
  // -1 * 127 = -127 = 0x81; 0.5 * 127 = 63.5 rounds away from zero to 64.
  document.AddAccessor("VEC2", {-1.0, 0.5, 0.25, -0.25}, form);
  // 0.25 * 127 = 31.75 -> 32 = 0x20; -31.75 -> -32 = 0xE0.
  EXPECT_EQ(document.Binary(), (Bytes{0x81, 0x40, 0x20, 0xE0}));
  // The bounds are taken per component over the given values, not the quantized ones. 0.5 is
  // stored as 64, yet max still prints 0.5.
  JsonValue json = document.ToJson();
  EXPECT_EQ(json["accessors"][0]["min"].Dump(), "[-1,-0.25]");
  EXPECT_EQ(json["accessors"][0]["max"].Dump(), "[0.25,0.5]");
}

TEST(GltfWriterTest, DataUriIsBase64) {
  const struct {
    std::string text;
    std::string encoded;
  } cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"Many", "TWFueQ=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(gltf::DataUri(Bytes(c.text.begin(), c.text.end())),
              "data:application/octet-stream;base64," + c.encoded);
  }
}

// The file is a 12-byte header, an 8-byte JSON chunk header with its text, then an 8-byte BIN
// chunk header with the single byte padded to 4.
TEST(GltfWriterTest, GlbHasHeaderJsonChunkAndBinChunk) {
  gltf::Document document;
  document.AddAccessor("SCALAR", {1.0}, gltf::Stored(gltf::kUnsignedByte));
  const Bytes glb = gltf::GlbBytes(document.ToJson(), document.Binary());
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"orlume media tests\"},"
      "\"accessors\":[{\"bufferView\":0,\"componentType\":5121,\"count\":1,\"type\":\"SCALAR\"}],"
      "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":1}],\"buffers\":[{\"byteLength\":1}]}";
  // This rounds up to a multiple of 4, so text of 226 bytes would take 228.
  const size_t jsonChunk = (json.size() + 3) / 4 * 4;  // padded with spaces
  ASSERT_EQ(glb.size(), 12 + 8 + jsonChunk + 8 + 4);
  const auto size = static_cast<uint32_t>(glb.size());
  // The magic is followed by version 2 and the total length, all little-endian. The file is under
  // 65536 bytes, so only the low two length bytes are nonzero.
  EXPECT_EQ(Slice(glb, 0, 12), (Bytes{'g', 'l', 'T', 'F', 2, 0, 0, 0, static_cast<uint8_t>(size),
                                      static_cast<uint8_t>(size >> 8), 0, 0}));
  // The padded JSON is under 256 bytes, so its chunk length fits in the first byte.
  EXPECT_EQ(Slice(glb, 12, 8), (Bytes{static_cast<uint8_t>(jsonChunk), 0, 0, 0, 'J', 'S', 'O', 'N'}));
  const std::string text(glb.begin() + 20, glb.begin() + 20 + static_cast<long>(jsonChunk));
  EXPECT_EQ(text, json + std::string(jsonChunk - json.size(), ' '));
  // The BIN chunk length is 4, and its type is "BIN" followed by a zero byte. The value 1 is then
  // followed by three zero bytes of padding.
  EXPECT_EQ(Slice(glb, 20 + jsonChunk, 12), (Bytes{4, 0, 0, 0, 'B', 'I', 'N', 0, 1, 0, 0, 0}));
}

// The .bin file on disk keeps the space in its name, while the URI in the JSON writes it as %20.
TEST(GltfWriterTest, GltfNamesItsBinaryByAPercentEncodedUri) {
  ScratchDir dir;
  gltf::Document document;
  document.AddAccessor("SCALAR", {7.0}, gltf::Stored(gltf::kUnsignedByte));
  ASSERT_TRUE(gltf::WriteDocument(document, dir.File("model.gltf"), gltf::Layout::kGltfWithBin, {}, "my model.bin"));
  Bytes bin;
  ASSERT_TRUE(ReadFileBytes(dir.File("my model.bin"), &bin));
  EXPECT_EQ(bin, Bytes{7});
  Bytes text;
  ASSERT_TRUE(ReadFileBytes(dir.File("model.gltf"), &text));
  EXPECT_NE(std::string(text.begin(), text.end()).find("\"buffers\":[{\"byteLength\":1,\"uri\":\"my%20model.bin\"}]"),
            std::string::npos);
}

}  // namespace
