/*
 * Turns a ModelSpec into container resources: an optional skeleton, the points with their skin
 * deform as a child, one mesh per MeshSpec and one frame animation per AnimationSpec, added in
 * that order. Each payload is written with a DataWriter from the same builder, so every name
 * reference lands in that builder's string pool. Counts are big-endian 32-bit values written ahead
 * of their lists. The per-point blend indices, texture coordinates, normals and track frame bytes
 * are written with no count of their own.
 */
#include "model_spec.h"

#include <cstring>

namespace ORVA {
namespace testing {

namespace {

ObjectSpec Skeleton(ContainerBuilder& builder, const ModelSpec& model) {
  DataWriter data = builder.Data();
  data.U32(static_cast<uint32_t>(model.bones.size()));
  for (const BoneSpec& bone : model.bones) {
    // Each bone is a parent field, a name reference, three position floats and four rotation
    // floats: 36 bytes.
    data.U32(bone.parentField).Ref(bone.name);
    for (float v : bone.position) data.F32(v);
    for (float v : bone.rotation) data.F32(v);
  }
  // The model name serves as both the resource's name and its owner.
  return ObjectSpec{"AX3Skeleton", model.modelName, model.modelName, data.bytes(), {}};
}

ObjectSpec Deform(ContainerBuilder& builder, const ModelSpec& model) {
  DataWriter data = builder.Data();
  data.Ref(model.modelName);
  data.U32(static_cast<uint32_t>(model.bindings.size()));
  // Both counts come before the bindings and blends they describe.
  data.U32(static_cast<uint32_t>(model.blends.size()));
  for (const auto& binding : model.bindings) data.Ref(binding);
  for (const auto& blend : model.blends) {
    data.U32(static_cast<uint32_t>(blend.size()));
    // A blend is its pair count followed by (binding index, weight) pairs. The index points into
    // the bindings list, not at bones.
    for (const auto& pair : blend) data.U32(pair.first).F32(pair.second);
  }
  // One blend index per point, written after all the blends and without a count.
  for (uint32_t blend : model.pointBlends) data.U32(blend);
  // The deform has no name or owner; Points places it only as a child of the points record.
  return ObjectSpec{"AX3SkeletalDeform", std::nullopt, std::nullopt, data.bytes(), {}};
}

ObjectSpec Points(ContainerBuilder& builder, const ModelSpec& model) {
  DataWriter data = builder.Data();
  data.U32(static_cast<uint32_t>(model.points.size()));
  for (const auto& p : model.points) data.F32(p[0]).F32(p[1]).F32(p[2]);
  ObjectSpec points{"3DPoints", model.modelName, model.modelName, data.bytes(), {}};
  // With withDeform false the points record is a leaf, so EmitRecord writes 0 in its children
  // field.
  if (model.withDeform) points.children.push_back(Deform(builder, model));
  return points;
}

ObjectSpec Texture(ContainerBuilder& builder, const TextureSpec& texture) {
  DataWriter data = builder.Data();
  data.Ref(texture.name);
  ObjectSpec object{"Texture", std::nullopt, std::nullopt, data.bytes(), {}};
  // Without coordinates the texture holds only its name reference. With them, a TextureCoordinates
  // child holds u, v pairs.
  if (texture.coordinates) {
    DataWriter coords = builder.Data();
    for (const auto& uv : *texture.coordinates) coords.F32(uv[0]).F32(uv[1]);
    object.children.push_back(ObjectSpec{"TextureCoordinates", std::nullopt, std::nullopt, coords.bytes(), {}});
  }
  // Extra children follow the coordinates child, in the order given.
  for (const ObjectSpec& extra : texture.extraChildren) object.children.push_back(extra);
  return object;
}

ObjectSpec Mesh(ContainerBuilder& builder, const ModelSpec& model, const MeshSpec& mesh) {
  DataWriter data = builder.Data();
  data.Ref(model.modelName);
  data.U32(static_cast<uint32_t>(mesh.points.size()));
  data.U32(static_cast<uint32_t>(mesh.triangles.size()));
  for (uint32_t p : mesh.points) data.U32(p);
  for (const auto& t : mesh.triangles) data.U32(t[0]).U32(t[1]).U32(t[2]);
  // An owner set on the mesh takes precedence; otherwise the model name is the owner, and the mesh
  // itself has no name.
  ObjectSpec object{"TriangleMesh", std::nullopt, mesh.owner ? mesh.owner : model.modelName, data.bytes(), {}};
  // Children come in this order: each texture, then Normals, then CompressedNormals, each only
  // when present.
  for (const TextureSpec& texture : mesh.textures) object.children.push_back(Texture(builder, texture));
  if (mesh.normals) {
    DataWriter normals = builder.Data();
    for (const auto& n : *mesh.normals) normals.F32(n[0]).F32(n[1]).F32(n[2]);
    object.children.push_back(ObjectSpec{"Normals", std::nullopt, std::nullopt, normals.bytes(), {}});
  }
  if (mesh.compressedNormals) {
    DataWriter normals = builder.Data();
    // Each compressed normal is two 16-bit values, 4 bytes.
    for (const auto& n : *mesh.compressedNormals) normals.U16(n.first).U16(n.second);
    object.children.push_back(ObjectSpec{"CompressedNormals", std::nullopt, std::nullopt, normals.bytes(), {}});
  }
  return object;
}

ObjectSpec Animation(ContainerBuilder& builder, const AnimationSpec& animation) {
  DataWriter data = builder.Data();
  data.Ref(animation.skeleton);
  // The header order is frame count, track count, then rate.
  data.U32(animation.frameCount).U32(static_cast<uint32_t>(animation.tracks.size())).F32(animation.rate);
  for (const TrackSpec& track : animation.tracks) {
    data.Ref(track.bone);
    for (float v : track.position) data.F32(v);
    for (float v : track.rotation) data.F32(v);
    data.U32(track.flags);
    // Frame bytes are copied as given with no length, so they run directly into the next track's
    // bone reference.
    data.bytes().insert(data.bytes().end(), track.frames.begin(), track.frames.end());
  }
  // Named by the animation's name, with no owner.
  return ObjectSpec{"AX3FrameAnimation", animation.name, std::nullopt, data.bytes(), {}};
}

}  // namespace

void AddModel(ContainerBuilder& builder, const ModelSpec& model) {
  // Resources are added as skeleton, points, meshes, then animations, and this order fixes their
  // table entries and record positions.
  if (model.withSkeleton) builder.AddResource(Skeleton(builder, model));
  builder.AddResource(Points(builder, model));
  for (const MeshSpec& mesh : model.meshes) builder.AddResource(Mesh(builder, model, mesh));
  for (const AnimationSpec& animation : model.animations) builder.AddResource(Animation(builder, animation));
}

Bytes BuildContainer(const ModelSpec& model) {
  ContainerBuilder builder;
  AddModel(builder, model);
  return builder.Build();
}

Bytes FloatValues(const std::vector<float>& values) {
  // Only a DataWriter is needed here; no reference is written, so this builder's pool goes unused.
  ContainerBuilder unused;
  DataWriter data = unused.Data();
  for (float v : values) data.F32(v);
  return data.bytes();
}

Bytes Int16Values(const std::vector<int16_t>& values) {
  ContainerBuilder unused;
  DataWriter data = unused.Data();
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (int16_t v : values) data.U16(static_cast<uint16_t>(v));
  return data.bytes();
}

ModelSpec TwoBoneModel() {
  ModelSpec model;
  model.modelName = "two";
  // parentField 0 makes root a root; arm's 1 is parent index 0 plus 1, which names root.
  model.bones = {
      {"root", 0, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {"arm", 1, {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
  };
  model.points = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 9.0f}, {2.0f, 2.0f, 5.0f}};
  // Binding 0 is arm and binding 1 is root, and the blend indices below count in this order.
  model.bindings = {std::string("arm"), std::string("root")};
  // Blend 0 is root at weight 1; blend 1 is root at 0.25 and arm at 0.75.
  model.blends = {{{1, 1.0f}}, {{1, 0.25f}, {0, 0.75f}}};
  // Point 0 uses blend 0, and points 1 and 2 share blend 1.
  model.pointBlends = {0, 1, 1};
  MeshSpec mesh;
  mesh.points = {0, 1, 2};
  mesh.triangles = {{0, 1, 2}};
  mesh.normals = std::vector<std::array<float, 3>>{{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  mesh.textures = {TextureSpec{"skin", std::vector<std::array<float, 2>>{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}}, {}}};
  model.meshes = {mesh};
  // The arm's frame bytes hold the rotation (0, 0, 1, 0) for frame 0 and (0, 0, 0, 1) for frame 1.
  AnimationSpec run;
  run.name = "run";
  run.frameCount = 2;
  run.rate = 10.0f;
  // The arm's position is constant; its rotation is stored as four floats
  // per frame. The root holds its bind pose, so every bone has a track.
  run.tracks = {TrackSpec{"arm", {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, 0x07,
                          FloatValues({0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})},
                TrackSpec{"root", {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0x7F, {}}};
  // skeleton stays unset, so the animation writes reference 0 for it.
  model.animations = {run};
  return model;
}

}  // namespace testing
}  // namespace ORVA
