// Meshopt-compressed buffer views (EXT_meshopt_compression): the quad with
// its views compressed compiles to the same container, byte for byte, as the
// quad stored plainly, whether the extension is required or only used (the
// views then point into a fallback buffer without a uri or data).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "gltf_pipeline.h"
#include "two_bone_quad.h"

namespace {

// The form with its view compressed as ATTRIBUTES, optionally filtered.
gltf::AccessorForm Attributes(gltf::AccessorForm form, const std::string& filter = "", int bits = 0) {
  form.meshopt = gltf::Meshopt::kAttributes;
  form.meshoptFilter = filter;
  form.filterBits = bits;
  return form;
}

// The same stored bytes a filter's decoder makes, without compression.
gltf::AccessorForm FilteredOnly(gltf::AccessorForm form, const std::string& filter, int bits) {
  form.meshoptFilter = filter;
  form.filterBits = bits;
  return form;
}

gltf::AccessorForm Indices(int componentType, gltf::Meshopt mode) {
  gltf::AccessorForm form = gltf::Stored(componentType);
  form.meshopt = mode;
  return form;
}

// Compiles the quad in these forms; answers the container's bytes.
::testing::AssertionResult ContainerOf(const QuadForms& forms, bool quantized, bool meshoptRequired,
                                       gltf::Layout layout, Bytes* container) {
  ScratchDir dir;
  gltf::Document document = TwoBoneQuad(forms);
  if (quantized) document.UseExtension("KHR_mesh_quantization", true);
  if (meshoptRequired) document.UseExtension("EXT_meshopt_compression", true);
  const std::string file = layout == gltf::Layout::kGlb ? "quad.glb" : "quad.gltf";
  if (!gltf::WriteDocument(document, dir.File(file), layout)) return ::testing::AssertionFailure() << "not written";
  om::dpm::Model model;
  ::testing::AssertionResult compiled =
      CompileAndConvert(dir.path(), "importgltf \"" + file + "\" name : \"quad\" axes : keep\n", &model);
  if (!compiled) return compiled;
  if (!ReadFileBytes(dir.File("model.omdl"), container)) return ::testing::AssertionFailure() << "no container";
  return ::testing::AssertionSuccess();
}

TEST(GltfMeshoptTest, CompressedQuadCompilesToTheSameContainerAsThePlainOne) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  struct Variant {
    const char* what;
    QuadForms compressed;
    QuadForms plain;  // the same values as the compressed views decode to
    bool required = true;
    gltf::Layout layout = gltf::Layout::kGltfWithBin;
    bool quantized = false;
  };
  std::vector<Variant> variants;
  {
    Variant v{"every attribute, extension required", {}, {}};
    v.compressed.position = Attributes(v.compressed.position);
    v.compressed.normal = Attributes(v.compressed.normal);
    v.compressed.texcoord = Attributes(v.compressed.texcoord);
    v.compressed.joints = Attributes(v.compressed.joints);
    v.compressed.weights = Attributes(v.compressed.weights);
    variants.push_back(v);
  }
  {
    Variant v{"strided attributes and triangles, extension only used, .glb", {}, {}, false, gltf::Layout::kGlb};
    v.plain.position.byteStride = 16;
    v.plain.texcoord.byteStride = 12;
    v.compressed.position = Attributes(v.plain.position);
    v.compressed.texcoord = Attributes(v.plain.texcoord);
    v.compressed.indices = Indices(gltf::kUnsignedShort, gltf::Meshopt::kTriangles);
    variants.push_back(v);
  }
  {
    Variant v{"32-bit triangles, data: URI", {}, {}, true, gltf::Layout::kGltfDataUri};
    v.plain.indices = gltf::Stored(gltf::kUnsignedInt);
    v.compressed.indices = Indices(gltf::kUnsignedInt, gltf::Meshopt::kTriangles);
    variants.push_back(v);
  }
  for (int type : {gltf::kUnsignedShort, gltf::kUnsignedInt}) {
    Variant v{type == gltf::kUnsignedShort ? "16-bit index sequence" : "32-bit index sequence, only used", {}, {},
              type == gltf::kUnsignedShort};
    v.plain.indices = gltf::Stored(type);
    v.compressed.indices = Indices(type, gltf::Meshopt::kIndices);
    variants.push_back(v);
  }
  {
    Variant v{"exponential positions and weights", {}, {}};
    v.plain.position = FilteredOnly(v.plain.position, "EXPONENTIAL", 15);
    v.plain.weights = FilteredOnly(v.plain.weights, "EXPONENTIAL", 10);
    v.compressed.position = Attributes(v.compressed.position, "EXPONENTIAL", 15);
    v.compressed.weights = Attributes(v.compressed.weights, "EXPONENTIAL", 10);
    variants.push_back(v);
  }
  for (uint32_t stride : {4u, 8u}) {
    // Normals as normalized bytes or shorts, padded to 4 components.
    Variant v{stride == 4 ? "octahedral 8-bit normals" : "octahedral 16-bit normals, only used", {}, {},
              stride == 4, gltf::Layout::kGltfWithBin, true};
    gltf::AccessorForm normal = gltf::Stored(stride == 4 ? gltf::kByte : gltf::kShort, true);
    normal.byteStride = stride;
    v.plain.normal = FilteredOnly(normal, "OCTAHEDRAL", stride == 4 ? 8 : 12);
    v.compressed.normal = Attributes(normal, "OCTAHEDRAL", stride == 4 ? 8 : 12);
    variants.push_back(v);
  }
  {
    // Texture coordinates as normalized shorts padded to 4 components, which
    // the quaternion filter takes (any 4 values come out as a unit quaternion).
    Variant v{"quaternion-filtered coordinates", {}, {}, true, gltf::Layout::kGltfWithBin, true};
    gltf::AccessorForm texcoord = gltf::Stored(gltf::kShort, true);
    texcoord.byteStride = 8;
    v.plain.texcoord = FilteredOnly(texcoord, "QUATERNION", 12);
    v.compressed.texcoord = Attributes(texcoord, "QUATERNION", 12);
    variants.push_back(v);
  }
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    Bytes plain, compressed;
    ASSERT_TRUE(ContainerOf(v.plain, v.quantized, false, gltf::Layout::kGltfWithBin, &plain));
    ASSERT_TRUE(ContainerOf(v.compressed, v.quantized, v.required, v.layout, &compressed));
    EXPECT_TRUE(plain == compressed) << "the container differs from the plain quad's";
  }
}

}  // namespace
