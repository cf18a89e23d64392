// Writes the fuzz seeds of the glTF import into a folder: small valid files
// in one piece (.glb, or .gltf with the buffer in a data: URI, since a fuzz
// input is one file) that reach every part of the import: skins and joint
// order, every accessor form, each interpolation, scale keys, an armature
// scale, files without a skin, strips, fans, lines, materials and meshopt-
// compressed buffer views.
//
// Usage: om_make_gltf_seeds <folder>   (tests/data/fuzz/importgltf)
#include <cmath>
#include <cstdio>
#include <string>

#include "gltf_writer.h"
#include "two_bone_quad.h"

namespace {

const double kHalf = std::sqrt(0.5);

gltf::Document AnimatedQuad(const QuadForms& forms = {}) {
  gltf::Document document = TwoBoneQuad(forms);
  gltf::Animation move;
  move.name = "move";
  document.AddChannel(&move, kTipNode, "rotation", {0, 1}, {0, 0, 0, 1, 0, 0, kHalf, kHalf});
  document.AddChannel(&move, kTipNode, "translation", {0, 0.5}, {0, 2, 0, 0, 3, 0}, "STEP");
  document.AddAnimation(move);
  gltf::Animation cubic;
  cubic.name = "";
  document.AddChannel(&cubic, kRootNode, "translation", {0, 2}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 0},
                      "CUBICSPLINE");
  document.AddChannel(&cubic, kRootNode, "scale", {0, 2}, {1, 1, 1, 2, 2, 2});
  document.AddAnimation(cubic);
  return document;
}

QuadForms EveryForm() {
  QuadForms forms;
  forms.position = gltf::Stored(gltf::kShort);
  forms.position.byteStride = 8;
  forms.position.byteOffset = 4;
  forms.normal = gltf::Stored(gltf::kByte, true);
  forms.normal.byteStride = 4;
  forms.texcoord = gltf::Stored(gltf::kUnsignedShort, true);
  forms.texcoord.sparseIndices = {1, 2};
  forms.joints = gltf::Stored(gltf::kUnsignedShort);
  forms.joints.sparseIndices = {0, 1, 2};
  forms.joints.sparseIndexType = gltf::kUnsignedByte;
  forms.joints.sparseWithoutBase = true;
  forms.weights = gltf::Stored(gltf::kUnsignedByte, true);
  forms.indices = gltf::Stored(gltf::kUnsignedByte);
  return forms;
}

// No skin: two nodes share a mesh whose primitives are a strip, a fan and
// lines, with a named material, an image-named one and none.
gltf::Document Prop() {
  gltf::Document document;
  const int positions = document.AddAccessor("VEC3", {-1, 0, 0, 1, 0, 0, 1, 4, 0, -1, 4, 0});
  const int uvs = document.AddAccessor("VEC2", {0, 1, 1, 1, 1, 0, 0, 0});
  const int strip = document.AddAccessor("SCALAR", {0, 1, 3, 2}, gltf::Stored(gltf::kUnsignedShort));
  gltf::Primitive a;
  a.attributes = {{"POSITION", positions}, {"TEXCOORD_0", uvs}};
  a.indices = strip;
  a.mode = gltf::kTriangleStrip;
  a.material = document.AddMaterial("crate");
  gltf::Primitive b = a;
  b.indices = -1;
  b.mode = gltf::kTriangleFan;
  b.material = document.AddMaterial("", "textures/crate%20side.png");
  gltf::Primitive c = a;
  c.mode = gltf::kLines;
  c.material = -1;
  gltf::Primitive d;
  d.attributes = {{"POSITION", positions}};
  const int mesh = document.AddMesh("crate", {a, b, c, d});
  gltf::Node moved;
  moved.name = "moved";
  moved.mesh = mesh;
  moved.translation = {{5, 0, 0}};
  gltf::Node turned;
  turned.mesh = mesh;
  turned.matrix = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}};
  document.AddNode(moved);
  document.AddNode(turned);
  document.SetScene({0, 1});
  return document;
}

// The quad under an armature node scaled by 0.01, with an unskinned hat
// below the tip joint.
gltf::Document ScaledArmature() {
  gltf::Document document = AnimatedQuad();
  const int positions = document.AddAccessor("VEC3", {0, 0, 0, 1, 0, 0, 0, 0, 1});
  gltf::Primitive primitive;
  primitive.attributes = {{"POSITION", positions}};
  gltf::Node hat;
  hat.mesh = document.AddMesh("hat", {primitive});
  hat.translation = {{0, 1, 0}};
  const int hatNode = document.AddNode(hat);
  document.node(kTipNode).children = {hatNode};
  gltf::Node armature;
  armature.name = "Armature";
  armature.children = {kRootNode, kQuadNode};
  armature.scale = {{0.01, 0.01, 0.01}};
  document.SetScene({document.AddNode(armature)});
  return document;
}

// The quad's views compressed: attributes without a filter and through the
// octahedral and exponential filters, the indices as triangles.
QuadForms Compressed() {
  QuadForms forms;
  forms.position.meshopt = gltf::Meshopt::kAttributes;
  forms.position.meshoptFilter = "EXPONENTIAL";
  forms.position.filterBits = 16;
  forms.normal = gltf::Stored(gltf::kByte, true);
  forms.normal.byteStride = 4;
  forms.normal.meshopt = gltf::Meshopt::kAttributes;
  forms.normal.meshoptFilter = "OCTAHEDRAL";
  forms.normal.filterBits = 8;
  forms.texcoord.meshopt = gltf::Meshopt::kAttributes;
  forms.joints.meshopt = gltf::Meshopt::kAttributes;
  forms.weights.meshopt = gltf::Meshopt::kAttributes;
  forms.indices.meshopt = gltf::Meshopt::kTriangles;
  return forms;
}

bool Write(const gltf::Document& document, const std::string& path, gltf::Layout layout) {
  if (gltf::WriteDocument(document, path, layout)) return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: om_make_gltf_seeds <folder>\n");
    return 1;
  }
  const std::string folder = argv[1];
  gltf::Document everyForm = AnimatedQuad(EveryForm());
  everyForm.UseExtension("KHR_mesh_quantization", true);
  gltf::Document compressed = AnimatedQuad(Compressed());
  compressed.UseExtension("KHR_mesh_quantization", true);
  compressed.UseExtension("EXT_meshopt_compression", true);
  const bool ok = Write(TwoBoneQuad(), folder + "/quad.glb", gltf::Layout::kGlb) &&
                  Write(AnimatedQuad(), folder + "/animated_quad.gltf", gltf::Layout::kGltfDataUri) &&
                  Write(everyForm, folder + "/every_accessor_form.glb", gltf::Layout::kGlb) &&
                  Write(Prop(), folder + "/prop_without_skin.gltf", gltf::Layout::kGltfDataUri) &&
                  Write(ScaledArmature(), folder + "/scaled_armature.glb", gltf::Layout::kGlb) &&
                  Write(compressed, folder + "/meshopt_quad.glb", gltf::Layout::kGlb);
  return ok ? 0 : 1;
}
