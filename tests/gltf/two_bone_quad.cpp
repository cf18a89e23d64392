/*
 * Builds the skinned quad fixture as a glTF document: it adds the mesh's accessors, then the
 * primitive and material, then three nodes and one skin, and returns the document. Each node's
 * index comes from its add order, which must match kRootNode, kTipNode and kQuadNode.
 */
#include "two_bone_quad.h"

std::array<double, 16> Translation(double x, double y, double z) {
  // Column-major, so x, y and z sit in elements 12 to 14, the last column.
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

gltf::Document TwoBoneQuad(const QuadForms& forms, QuadAccessors* accessors) {
  gltf::Document document;
  QuadAccessors made;
  gltf::AccessorForm position = forms.position;
  // Minimum and maximum are always written for positions, whatever form the caller asks for, as
  // glTF requires them on POSITION accessors.
  position.minMax = true;
  made.position = document.AddAccessor("VEC3", {-1, 0, 0, 1, 0, 0, 1, 4, 0, -1, 4, 0}, position);
  if (forms.withNormals) made.normal = document.AddAccessor("VEC3", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, forms.normal);
  made.texcoord = document.AddAccessor("VEC2", {0, 1, 1, 1, 1, 0, 0, 0}, forms.texcoord);
  // Skin joint 0 is tip, 1 is root.
  made.joints = document.AddAccessor("VEC4", {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, forms.joints);
  made.weights = document.AddAccessor("VEC4", {1, 0, 0, 0, 1, 0, 0, 0, 0.75, 0.25, 0, 0, 1, 0, 0, 0}, forms.weights);
  made.indices = document.AddAccessor("SCALAR", {0, 1, 2, 0, 2, 3}, forms.indices);
  std::vector<double> inverseBind;
  // The tip joint sits at (0, 2, 0) in the bind pose, so its inverse bind matrix undoes that, and
  // the root's is identity.
  for (double v : Translation(0, -2, 0)) inverseBind.push_back(v);
  for (double v : Translation(0, 0, 0)) inverseBind.push_back(v);
  made.inverseBind = document.AddAccessor("MAT4", inverseBind);

  gltf::Primitive primitive;
  primitive.attributes = {{"POSITION", made.position}, {"TEXCOORD_0", made.texcoord},
                          {"JOINTS_0", made.joints}, {"WEIGHTS_0", made.weights}};
  if (forms.withNormals) primitive.attributes.push_back({"NORMAL", made.normal});
  primitive.indices = made.indices;
  primitive.material = document.AddMaterial("quad_skin");
  const int mesh = document.AddMesh("quad", {primitive});

  gltf::Node root;
  root.name = "root";
  root.children = {kTipNode};
  gltf::Node tip;
  tip.name = "tip";
  tip.translation = {{0, 2, 0}};
  gltf::Node quad;
  quad.name = "quad";
  quad.mesh = mesh;
  // Skin 0 is the single skin added below.
  quad.skin = 0;
  document.AddNode(root);
  document.AddNode(tip);
  document.AddNode(quad);
  gltf::Skin skin;
  skin.joints = {kTipNode, kRootNode};
  skin.inverseBindMatrices = made.inverseBind;
  document.AddSkin(skin);
  document.SetScene({kRootNode, kQuadNode});
  // The caller gets the accessor indices only when it passes a non-null pointer.
  if (accessors) *accessors = made;
  return document;
}
