// The import's lower layers on their own: the GLB container (every truncated
// prefix of a valid file in its own exactly sized buffer, and each broken
// header), base64 and percent-decoded URIs, and accessor reading in every
// form (normalized, strided, sparse, without a bufferView).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gltf_accessor.h"
#include "gltf_container.h"
#include "gltf_error.h"
#include "gltf_test_model.h"
#include "gltf_uri.h"

namespace {

// Appends the value as 4 bytes, lowest byte first.
void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// Builds a GLB: a 12-byte header (magic word, version 2, total length), then the JSON chunk
// (length, type, text), and a BIN chunk only when bin is not empty. The JSON is not padded, so
// callers pick its length.
std::vector<uint8_t> Glb(const std::string& json, const std::vector<uint8_t>& bin) {
  std::vector<uint8_t> out;
  // For example, Glb("{}  ", {}) is 12 + 8 + 4 = 24 bytes, the length the broken-header test
  // expects.
  const uint32_t total = static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
  PutU32(&out, 0x46546C67);
  PutU32(&out, 2);
  PutU32(&out, total);
  PutU32(&out, static_cast<uint32_t>(json.size()));
  PutU32(&out, 0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  if (!bin.empty()) {
    PutU32(&out, static_cast<uint32_t>(bin.size()));
    PutU32(&out, 0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
  }
  return out;
}

// Container refusals have an empty path, since no JSON exists yet; the reason begins with the byte
// offset instead. "accepted" makes a missing refusal show up as a mismatched reason.
std::string RefusalReason(const std::vector<uint8_t>& bytes) {
  try {
    SplitGltfContainer(bytes.data(), bytes.size());
  } catch (const GltfRefusal& refusal) {
    EXPECT_EQ(refusal.path, "");
    return refusal.reason;
  }
  return "accepted";
}

TEST(GltfContainer, SplitsJsonAndBinChunks) {
  // A 3-byte JSON chunk and a 4-byte BIN chunk.
  const std::vector<uint8_t> file = Glb("{} ", {1, 2, 3, 4});
  const GltfContainer container = SplitGltfContainer(file.data(), file.size());
  EXPECT_TRUE(container.glb);
  EXPECT_EQ(std::string(container.json, container.jsonSize), "{} ");
  ASSERT_EQ(container.binSize, 4u);
  EXPECT_EQ(container.bin[3], 4);
  const std::string text = "{\"asset\":{}}";
  // Text that is not a GLB is taken whole as the JSON, with no BIN chunk.
  const GltfContainer plain = SplitGltfContainer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_FALSE(plain.glb);
  EXPECT_EQ(plain.jsonSize, text.size());
}

TEST(GltfContainer, RefusesEveryTruncatedPrefix) {
  // The file is 12 + 8 + 4 + 8 + 4 = 36 bytes, and every prefix from 4 to 35 bytes must be
  // refused.
  const std::vector<uint8_t> file = Glb("{}  ", {9, 9, 9, 9});
  for (size_t size = 4; size < file.size(); ++size) {
    // Each prefix in a buffer of exactly its size, so an over-read is caught by the sanitizer.
    std::unique_ptr<uint8_t[]> prefix(new uint8_t[size]);
    std::memcpy(prefix.get(), file.data(), size);
    EXPECT_THROW(SplitGltfContainer(prefix.get(), size), GltfRefusal) << size;
  }
}

TEST(GltfContainer, RefusesBrokenHeaders) {
  std::vector<uint8_t> version = Glb("{}  ", {});
  // Byte 4 is the low byte of the version.
  version[4] = 1;
  EXPECT_EQ(RefusalReason(version), "byte 4: GLB version 1 is not 2");
  std::vector<uint8_t> length = Glb("{}  ", {});
  // One extra byte makes the file 25 bytes, against the header's 24.
  length.push_back(0);
  EXPECT_EQ(RefusalReason(length), "byte 8: the GLB header gives a length of 24 bytes, the file has 25");
  std::vector<uint8_t> chunk = Glb("{}  ", {});
  // Byte 12 is the JSON chunk's length; after its 8-byte chunk header only 24 - 20 = 4 bytes
  // remain.
  chunk[12] = 200;
  EXPECT_EQ(RefusalReason(chunk), "byte 12: a chunk of 200 bytes does not fit in the 4 bytes that remain");
  std::vector<uint8_t> binFirst = Glb("{}  ", {});
  // Byte 16 starts the first chunk's type, so one changed byte makes it something other than the
  // JSON chunk.
  binFirst[16] = 'B';
  EXPECT_EQ(RefusalReason(binFirst), "byte 16: the first chunk is not the JSON chunk");
  std::vector<uint8_t> twoBins = Glb("{}  ", {1, 2, 3, 4});
  // The last 12 bytes are the BIN chunk: its 8-byte chunk header and 4 data bytes, appended once
  // more.
  const std::vector<uint8_t> again(twoBins.end() - 12, twoBins.end());
  twoBins.insert(twoBins.end(), again.begin(), again.end());
  // Only the low byte of the total length is set, which is enough while the file (48 bytes) stays
  // below 256.
  twoBins[8] = static_cast<uint8_t>(twoBins.size());
  EXPECT_EQ(RefusalReason(twoBins), "byte 40: a second BIN chunk");
}

TEST(GltfUri, DataUrisAndRelativeNames) {
  EXPECT_EQ(DecodeDataUri("data:application/octet-stream;base64,AAEC/w==", "/p"), (std::vector<uint8_t>{0, 1, 2, 255}));
  // The media type may be empty; only ";base64," is needed.
  EXPECT_EQ(DecodeDataUri("data:;base64,TWFu", "/p"), (std::vector<uint8_t>{'M', 'a', 'n'}));
  EXPECT_EQ(DecodeRelativeUri("my%20model%2Bparts.bin", "/p"), "my model+parts.bin");
  // Resolves the name against the folder of the first path; with no folder there, the name stays
  // as it is.
  EXPECT_EQ(ResolveBeside("art/hero.gltf", "hero.bin"), "art/hero.bin");
  EXPECT_EQ(ResolveBeside("hero.gltf", "a/hero.bin"), "a/hero.bin");
  // Drops the folder and only the last extension.
  EXPECT_EQ(FileStem("textures/skin.diffuse.png"), "skin.diffuse");
  // data chooses the decoder for the URI: DecodeDataUri for data: URIs, DecodeRelativeUri
  // otherwise.
  const struct {
    std::string uri;
    bool data;
    const char* reason;
  } refusals[] = {
      {"data:text/plain,hello", true, "the data URI is not base64 (\"data:text/plain\")"},
      {"data:;base64,AA*A", true, "character 15 of the data URI is not a base64 character"},
      {"http://example.com/a.bin", false, "\"http://example.com/a.bin\" is not a relative file name or a data: URI"},
      {"/etc/a.bin", false, "\"/etc/a.bin\" is an absolute path; only relative file names are read"},
      {"a%2", false, "character 1 of \"a%2\": '%' is not followed by two hex digits"},
      {"a%00.bin", false, "character 1 of \"a%00.bin\": %00 is not a file name character"},
  };
  for (const auto& c : refusals) {
    try {
      if (c.data) {
        DecodeDataUri(c.uri, "/buffers/0/uri");
      } else {
        DecodeRelativeUri(c.uri, "/buffers/0/uri");
      }
      ADD_FAILURE() << c.uri << " accepted";
    } catch (const GltfRefusal& refusal) {
      // Each decoder refuses at the path it was handed.
      EXPECT_EQ(refusal.path, "/buffers/0/uri");
      EXPECT_EQ(refusal.reason, c.reason);
    }
  }
}

// One document per case: a buffer of the given bytes, the views and the accessor.
struct AccessorCase {
  // views and accessor are JSON text spliced into the arrays; use says what the reader demands
  // (name, type, accepted component types); expected holds the values in element order.
  const char* name;
  std::vector<uint8_t> bytes;
  std::string views;
  std::string accessor;
  AccessorUse use;
  std::vector<double> expected;
};

// Builds a minimal glTF holding one data-URI buffer with the case's bytes, parses it, and reads
// accessor 0. No file source is given. Refusals about the use carry the path "/use", and 1000 is
// the file size that bounds accessors without a bufferView.
std::vector<double> ReadOnly(const AccessorCase& c) {
  const std::string json = "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":" +
                           std::to_string(c.bytes.size()) + ",\"uri\":\"data:;base64," +
                           GltfBufferBuilder::Base64(c.bytes) + "\"}],\"bufferViews\":[" + c.views +
                           "],\"accessors\":[" + c.accessor + "]}";
  const JsonDocument parsed(json.data(), json.size());
  const GltfDocument document = ReadGltfDocument(parsed.Root());
  const GltfContainer container = SplitGltfContainer(reinterpret_cast<const uint8_t*>(json.data()), json.size());
  const GltfBufferSet buffers(document, container, "x.gltf", nullptr);
  return ReadAccessor(document, buffers, 0, c.use, "/use", 1000).values;
}

TEST(GltfAccessor, EveryForm) {
  // kAcceptAnyComponent lets these accessors use any component type, so integer forms can be read.
  const AccessorUse anyScalar{"test", "SCALAR", kAcceptAnyComponent, false};
  const AccessorUse anyVec2{"test", "VEC2", kAcceptAnyComponent, false};
  const std::string view8 = "{\"buffer\":0,\"byteLength\":8}";
  // Worked values: 51 / 255 = 0.2. Signed byte -128 clamps to -1, like -127. Short 0x8000 gives -1
  // and 0x7FFF gives 1. Unsigned int bytes (1, 2, 0, 0) make 1 + 2 * 256 = 513. The sparse case
  // replaces elements 1 and 3 of (10, 20, 30, 40) with 7 and 8. Without a bufferView, the elements
  // start as zeros and the sparse value at byte 4 sets element 2.
  const std::vector<AccessorCase> cases = {
      {"normalized unsigned byte", {0, 51, 255, 0}, "{\"buffer\":0,\"byteLength\":4}",
       "{\"bufferView\":0,\"componentType\":5121,\"normalized\":true,\"count\":3,\"type\":\"SCALAR\"}", anyScalar,
       {0, 0.2, 1}},
      {"normalized signed byte clamps -128", {0x80, 0x81, 0x7F, 0}, "{\"buffer\":0,\"byteLength\":4}",
       "{\"bufferView\":0,\"componentType\":5120,\"normalized\":true,\"count\":3,\"type\":\"SCALAR\"}", anyScalar,
       {-1, -1, 1}},
      {"normalized short", {0x00, 0x80, 0xFF, 0x7F, 0, 0, 0, 0}, view8,
       "{\"bufferView\":0,\"componentType\":5122,\"normalized\":true,\"count\":2,\"type\":\"SCALAR\"}", anyScalar,
       {-1, 1}},
      {"unsigned short and int as values", {1, 2, 0, 0, 0, 0, 1, 0}, view8,
       "{\"bufferView\":0,\"componentType\":5125,\"count\":2,\"type\":\"SCALAR\"}", anyScalar, {513, 65536}},
      {"byteStride picks every other pair", {1, 2, 9, 9, 3, 4, 9, 9, 5, 6, 9, 9},
       "{\"buffer\":0,\"byteLength\":12,\"byteStride\":4}",
       "{\"bufferView\":0,\"componentType\":5121,\"count\":3,\"type\":\"VEC2\"}", anyVec2, {1, 2, 3, 4, 5, 6}},
      {"byteOffset and stride together", {9, 1, 2, 9, 9, 3, 4, 9}, "{\"buffer\":0,\"byteLength\":8,\"byteStride\":4}",
       "{\"bufferView\":0,\"byteOffset\":1,\"componentType\":5121,\"count\":2,\"type\":\"VEC2\"}", anyVec2,
       {1, 2, 3, 4}},
      {"sparse over a bufferView", {10, 20, 30, 40, 1, 3, 7, 8}, "{\"buffer\":0,\"byteLength\":4}," +
                                                                      std::string("{\"buffer\":0,\"byteOffset\":4,\"byteLength\":4}"),
       "{\"bufferView\":0,\"componentType\":5121,\"count\":4,\"type\":\"SCALAR\",\"sparse\":{\"count\":2,"
       "\"indices\":{\"bufferView\":1,\"componentType\":5121},\"values\":{\"bufferView\":1,\"byteOffset\":2}}}",
       anyScalar, {10, 7, 30, 8}},
      {"sparse without a bufferView", {2, 0, 0, 0, 0, 0, 0x80, 0x3F}, view8,
       "{\"componentType\":5126,\"count\":3,\"type\":\"SCALAR\",\"sparse\":{\"count\":1,"
       "\"indices\":{\"bufferView\":0,\"componentType\":5121},\"values\":{\"bufferView\":0,\"byteOffset\":4}}}",
       AccessorUse{"test", "SCALAR", kAcceptFloat, false}, {0, 0, 1}},
  };
  for (const AccessorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // A refusal in an accepting case is reported with its path and reason rather than ending the
      // test.
      EXPECT_EQ(ReadOnly(c), c.expected);
    } catch (const GltfRefusal& refusal) {
      ADD_FAILURE() << refusal.path << ": " << refusal.reason;
    }
  }
}

TEST(GltfAccessor, Refusals) {
  const AccessorUse floats{"POSITION", "SCALAR", kAcceptFloat, false};
  const std::string view = "{\"buffer\":0,\"byteLength\":8}";
  // Worked sizes: a float VEC2 is 8 bytes, wider than the stride 4. Two floats 8 apart need 8 + 4
  // = 12 bytes of an 8-byte view. 100000 float MAT4 elements of 64 bytes each are far more than
  // 1000 bytes can describe.
  const struct {
    AccessorCase c;
    const char* path;
    const char* reason;
  } cases[] = {
      {{"component type", {0, 0, 0, 0, 0, 0, 0, 0}, view,
        "{\"bufferView\":0,\"componentType\":5121,\"count\":1,\"type\":\"SCALAR\"}", floats, {}},
       "/use", "accessor 0 has component type 5121, which POSITION cannot have"},
      {{"not finite", {0, 0, 0x80, 0x7F, 0, 0, 0, 0}, view,
        "{\"bufferView\":0,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\"}", floats, {}},
       "/accessors/0", "element 0 component 0 is not a finite number"},
      {{"stride too small", {0, 0, 0, 0, 0, 0, 0, 0}, "{\"buffer\":0,\"byteLength\":8,\"byteStride\":4}",
        "{\"bufferView\":0,\"componentType\":5126,\"count\":1,\"type\":\"VEC2\"}", floats, {}},
       "/accessors/0", "elements of 8 bytes do not fit in the byteStride 4 of bufferView 0"},
      {{"strided elements overrun", {0, 0, 0, 0, 0, 0, 0, 0}, "{\"buffer\":0,\"byteLength\":8,\"byteStride\":8}",
        "{\"bufferView\":0,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\"}", floats, {}},
       "/accessors/0", "2 elements of 4 bytes, 8 bytes apart, do not fit in bufferView 0 (8 bytes)"},
      {{"sparse index out of range", {5, 0, 0, 0, 0, 0, 0, 0}, view,
        "{\"componentType\":5126,\"count\":3,\"type\":\"SCALAR\",\"sparse\":{\"count\":1,"
        "\"indices\":{\"bufferView\":0,\"componentType\":5121},\"values\":{\"bufferView\":0,\"byteOffset\":4}}}",
        floats, {}},
       "/accessors/0/sparse/indices", "element 0 is 5, not below the accessor's count 3"},
      {{"sparse indices not rising", {1, 1, 0, 0, 0, 0, 0, 0}, view,
        "{\"componentType\":5121,\"count\":3,\"type\":\"SCALAR\",\"sparse\":{\"count\":2,"
        "\"indices\":{\"bufferView\":0,\"componentType\":5121},\"values\":{\"bufferView\":0,\"byteOffset\":4}}}",
        AccessorUse{"test", "SCALAR", kAcceptAnyComponent, false}, {}},
       "/accessors/0/sparse/indices", "element 1 is 1, not above the one before it"},
      {{"normalized float", {0, 0, 0, 0, 0, 0, 0, 0}, view,
        "{\"bufferView\":0,\"componentType\":5126,\"normalized\":true,\"count\":1,\"type\":\"SCALAR\"}", floats, {}},
       "/accessors/0/normalized", "component type 5126 cannot be normalized"},
      {{"zeros beyond the input", {0, 0, 0, 0}, "{\"buffer\":0,\"byteLength\":4}",
        "{\"componentType\":5126,\"count\":100000,\"type\":\"MAT4\"}",
        AccessorUse{"test", "MAT4", kAcceptFloat, false}, {}},
       "/accessors/0", "100000 elements without a bufferView are more than the file's 1000 bytes can describe"},
  };
  // Every case must be refused, and both path and reason are compared in full.
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.c.name);
    try {
      ReadOnly(entry.c);
      ADD_FAILURE() << "accepted";
    } catch (const GltfRefusal& refusal) {
      EXPECT_EQ(refusal.path, entry.path);
      EXPECT_EQ(refusal.reason, entry.reason);
    }
  }
}

}  // namespace
