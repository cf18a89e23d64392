// Meshopt-compressed buffer views (EXT_meshopt_compression) read in memory:
// a triangle whose positions and indices are compressed imports like the same
// triangle stored plainly, and every damaged field of the extension object is
// refused at its JSON path with its reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gltf_error.h"
#include "gltf_import.h"
#include "gltf_writer.h"

namespace {

// Refuses any outside file, so only the buffer held in the data URI can be read.
class NoFiles : public GltfFileSource {
 public:
  const uint8_t* Load(const std::string& path, const std::string& refusalPath, size_t*) override {
    Refuse(refusalPath, "cannot read %s: no such file", path.c_str());
  }
};

using Edit = std::function<void(JsonValue&)>;

// One triangle without a skin: positions (view 0) and indices (view 1).
gltf::Document Triangle(gltf::Meshopt positions, gltf::Meshopt indices) {
  // Built with the writer, so each accessor gets its own bufferView; meshopt compresses the view,
  // not the accessor.
  gltf::Document document;
  gltf::AccessorForm positionForm;
  // Writes the accessor's min and max, which a POSITION accessor carries.
  positionForm.minMax = true;
  positionForm.meshopt = positions;
  const int position = document.AddAccessor("VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0}, positionForm);
  // Indices stored as unsigned shorts, 2 bytes each.
  gltf::AccessorForm indexForm = gltf::Stored(gltf::kUnsignedShort);
  indexForm.meshopt = indices;
  const int index = document.AddAccessor("SCALAR", {0, 1, 2}, indexForm);
  gltf::Primitive primitive;
  primitive.attributes = {{"POSITION", position}};
  primitive.indices = index;
  gltf::Node node;
  node.mesh = document.AddMesh("tri", {primitive});
  // The scene's only root is the node holding the mesh; there is no skin or animation.
  document.SetScene({document.AddNode(node)});
  return document;
}

// The document is rendered to JSON afresh on every call, the edit changes that JSON, and then the
// binary is embedded as a data URI. So the edits in the cases below never touch the shared
// document.
GltfModel Import(const gltf::Document& document, const Edit& edit = {}) {
  JsonValue json = document.ToJson();
  if (edit) edit(json);
  const std::string text = gltf::GltfText(json, gltf::DataUri(document.Binary()));
  NoFiles files;
  return ImportGltfModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "dir/model.gltf",
                         GltfImportOptions(), &files);
}

template <typename Large>
auto Copy(const Large& large) {
  // Copies the elements into a std::vector of the same element type, and the comparisons below are
  // made on these copies.
  return std::vector<std::decay_t<decltype(large[0])>>(large.begin(), large.end());
}
std::vector<float> Floats(const LargeVector<float>& v) { return Copy(v); }
std::vector<uint32_t> Indices(const LargeVector<uint32_t>& v) { return Copy(v); }

// The plain triangle is the reference; compressed positions are compared against it under each of
// the two index modes.
TEST(GltfMeshopt, CompressedTriangleImportsLikeThePlainOne) {
  const GltfModel plain = Import(Triangle(gltf::Meshopt::kNone, gltf::Meshopt::kNone));
  for (gltf::Meshopt indices : {gltf::Meshopt::kTriangles, gltf::Meshopt::kIndices}) {
    const GltfModel compressed = Import(Triangle(gltf::Meshopt::kAttributes, indices));
    ASSERT_EQ(compressed.meshes.size(), 1u);
    // Decoded positions must equal the plain ones exactly, not merely within a tolerance.
    EXPECT_EQ(Floats(compressed.points), Floats(plain.points));
    EXPECT_EQ(Indices(compressed.meshes[0].corners), Indices(plain.meshes[0].corners));
    EXPECT_EQ(Indices(compressed.meshes[0].vertexPoints), Indices(plain.meshes[0].vertexPoints));
  }
}

TEST(GltfMeshopt, DamagedExtensionObjectsAreRefused) {
  const std::string ext = "/bufferViews/0/extensions/EXT_meshopt_compression";
  const std::string indexExt = "/bufferViews/1/extensions/EXT_meshopt_compression";
  // The meshopt extension object of the given bufferView: view 0 holds the positions and view 1
  // the indices.
  auto of = [](JsonValue& j, size_t view) -> JsonValue& {
    return j["bufferViews"][view]["extensions"]["EXT_meshopt_compression"];
  };
  struct Case {
    const char* what;
    Edit edit;
    std::string path;
    std::string reason;  // the start of the reason
  };
  // Each case damages one part of the extension (or its surroundings) in the document made below,
  // and expects the refusal's path and the start of its reason.
  const Case cases[] = {
      {"stride not a multiple of 4", [&](JsonValue& j) { of(j, 0)["byteStride"] = 6; }, ext + "/byteStride",
       "6 is not a multiple of 4 from 4 to 256"},
      {"stride above 256", [&](JsonValue& j) { of(j, 0)["byteStride"] = 260; }, ext + "/byteStride",
       "260 is above 256"},
      {"index stride of 3 bytes", [&](JsonValue& j) { of(j, 1)["byteStride"] = 3; }, indexExt + "/byteStride",
       "3 is not 2 or 4 (bytes per index)"},
      {"triangle count not whole", [&](JsonValue& j) { of(j, 1)["count"] = 4; }, indexExt + "/count",
       "4 indices are not whole triangles"},
      {"count against the view's length", [&](JsonValue& j) { of(j, 0)["count"] = 4; }, ext,
       "4 elements of 12 bytes decode to 48 bytes, the bufferView's byteLength is 36"},
      {"no count", [&](JsonValue& j) { of(j, 0).Erase("count"); }, ext,
       "the required property \"count\" is missing"},
      {"unknown mode", [&](JsonValue& j) { of(j, 0)["mode"] = "STRIPS"; }, ext + "/mode",
       "\"STRIPS\" is not ATTRIBUTES, TRIANGLES or INDICES"},
      {"unknown filter", [&](JsonValue& j) { of(j, 0)["filter"] = "LINEAR"; }, ext + "/filter",
       "\"LINEAR\" is not NONE, OCTAHEDRAL, QUATERNION or EXPONENTIAL"},
      {"filter on indices", [&](JsonValue& j) { of(j, 1)["filter"] = "OCTAHEDRAL"; }, indexExt + "/filter",
       "only ATTRIBUTES data can have the filter OCTAHEDRAL"},
      {"quaternions of 12 bytes", [&](JsonValue& j) { of(j, 0)["filter"] = "QUATERNION"; }, ext + "/filter",
       "QUATERNION needs a byteStride of 8, not 12"},
      {"octahedral of 12 bytes", [&](JsonValue& j) { of(j, 0)["filter"] = "OCTAHEDRAL"; }, ext + "/filter",
       "OCTAHEDRAL needs a byteStride of 4 or 8, not 12"},
      {"compressed range beyond its buffer", [&](JsonValue& j) { of(j, 0)["byteLength"] = 100000; }, ext,
       "100000 bytes from byte 0 do not fit in buffer 0"},
      {"compressed data in the fallback buffer", [&](JsonValue& j) { of(j, 0)["buffer"] = 1; }, ext + "/buffer",
       "buffer 1 is a fallback buffer without data"},
      {"plain view into the fallback buffer", [&](JsonValue& j) { j["bufferViews"][0].Erase("extensions"); },
       "/bufferViews/0/buffer", "buffer 1 is a fallback buffer without data, the bufferView is not compressed"},
      {"truncated compressed data", [&](JsonValue& j) { of(j, 0)["byteLength"] = 8; }, ext,
       "the compressed data does not decode (decoder error"},
      {"truncated compressed indices", [&](JsonValue& j) { of(j, 1)["byteLength"] = 2; }, indexExt,
       "the compressed data does not decode (decoder error"},
      {"far more elements than the data can hold",
       [&](JsonValue& j) {
         // 3 million positions from a few dozen bytes: refused before anything is allocated.
         of(j, 0)["count"] = 3000000;
         // The plain view and the buffer grow with the count, so only the compressed data's size
         // can refuse the 3 million elements. The empty reason matches any text.
         j["bufferViews"][0]["byteLength"] = 36000000;
         j["buffers"][1]["byteLength"] = 40000000;
       },
       ext + "/count", ""},
  };
  // Positions use ATTRIBUTES and indices TRIANGLES, so both views carry an extension object for
  // the cases to damage.
  const gltf::Document document = Triangle(gltf::Meshopt::kAttributes, gltf::Meshopt::kTriangles);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Import(document, c.edit);
      ADD_FAILURE() << "the file was accepted";
    } catch (const GltfRefusal& refusal) {
      EXPECT_EQ(refusal.path, c.path);
      // Compares only the start of the reason; an empty expected reason accepts any.
      EXPECT_EQ(refusal.reason.compare(0, c.reason.size(), c.reason), 0) << refusal.reason;
    }
  }
}

// Views may share compressed bytes: each decodes within its own bound, but
// together they may not make more than 128 times the buffers' bytes.
TEST(GltfMeshopt, ViewsSharingCompressedBytesAreBoundedTogether) {
  // Only the positions' view (view 0) is compressed; view 1's indices stay plain and count toward
  // no bound.
  const gltf::Document document = Triangle(gltf::Meshopt::kAttributes, gltf::Meshopt::kNone);
  // The positions' view decodes to 36 bytes: views 0, 2, 3 ... up to view
  // `copies` make one view more than the bound allows.
  const size_t copies = 128 * document.Binary().size() / 36 + 1;
  try {
    Import(document, [copies](JsonValue& j) {
      // Each pushed copy carries view 0's extension object, so every copy decodes the same
      // compressed bytes.
      const JsonValue positions = j["bufferViews"][0];
      for (size_t i = 0; i < copies; ++i) j["bufferViews"].Push(positions);
    });
    ADD_FAILURE() << "the file was accepted";
  } catch (const GltfRefusal& refusal) {
    // The refusal falls on the first view that passes the bound, view `copies`, before the last
    // copy is read.
    EXPECT_EQ(refusal.path, "/bufferViews/" + std::to_string(copies) + "/extensions/EXT_meshopt_compression");
    EXPECT_EQ(refusal.reason.rfind("the compressed bufferViews decode to", 0), 0u) << refusal.reason;
  }
}

// The extension object counts only when the file lists the extension: the
// view is then an ordinary one, here into the fallback buffer, which is read.
TEST(GltfMeshopt, ExtensionObjectIsIgnoredWhenTheExtensionIsNotListed) {
  // Positions compressed, indices plain: only view 0 has an extension object.
  const gltf::Document document = Triangle(gltf::Meshopt::kAttributes, gltf::Meshopt::kNone);
  try {
    // With "extensionsUsed" gone, the file no longer lists the meshopt extension.
    Import(document, [](JsonValue& j) { j.Erase("extensionsUsed"); });
    ADD_FAILURE() << "the file was accepted";
  } catch (const GltfRefusal& refusal) {
    // The refusal at buffer 1 shows the view was read as a plain view into its own buffer, the
    // fallback one, rather than from the compressed bytes.
    EXPECT_EQ(refusal.path, "/buffers/1");
  }
}

}  // namespace
