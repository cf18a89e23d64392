/*
 * Runs the whole import. It splits the container into JSON and binary data, reads the JSON into a
 * GltfDocument, loads the buffers, and sizes the limits by the file's bytes plus its buffers'. The
 * skeleton is built first because bones, geometry and animations all refer to its bones, and
 * animations are sampled only when the options ask for them.
 */
#include "gltf_import.h"

#include "gltf_animation.h"
#include "gltf_container.h"
#include "gltf_document.h"
#include "gltf_geometry.h"
#include "gltf_json.h"
#include "gltf_skeleton.h"

namespace {

// Turns the skeleton's bind-pose world transforms into parent-relative poses through the axes
// mapping; pose values 0 to 2 are the position and 3 to 6 the rotation.
void AddBones(const GltfSkeleton& skeleton, const AxesMapping& axes, GltfModel* model) {
  std::vector<ModelPose> poses(skeleton.bindWorld.size());
  RelativeBonePoses(skeleton, skeleton.bindWorld, axes, poses.data());
  for (size_t b = 0; b < poses.size(); ++b) {
    ModelBone bone;
    bone.name = skeleton.names[b];
    bone.parent = skeleton.parent[b];
    for (int k = 0; k < 3; ++k) bone.position[k] = poses[b].values[k];
    for (int k = 0; k < 4; ++k) bone.rotation[k] = poses[b].values[3 + k];
    model->bones.push_back(bone);
  }
}

}  // namespace

GltfModel ImportGltfModel(const uint8_t* bytes, size_t size, const std::string& path, const GltfImportOptions& options,
                          GltfFileSource* files) {
  const GltfContainer container = SplitGltfContainer(bytes, size);
  GltfDocument document;
  {
    // Scoped so the parsed JSON is released once the document has been read from it.
    const JsonDocument json(container.json, container.jsonSize);
    document = ReadGltfDocument(json.Root());
  }
  const GltfBufferSet buffers(document, container, path, files);
  // For example, a 2000-byte file naming a 10000-byte external buffer gives a limit base of 12000
  // bytes.
  const uint64_t inputBytes = size + buffers.TotalBytes();
  GltfModel model;
  // Without a skin name, BuildSkeleton gets null and makes its own choice of skin.
  const GltfSkeleton skeleton =
      BuildSkeleton(document, buffers, options.skinName ? &*options.skinName : nullptr, inputBytes);
  AddBones(skeleton, options.axes, &model);
  BuildGeometry(document, buffers, skeleton, options.axes, inputBytes, &model);
  if (options.animations) SampleAnimations(document, buffers, skeleton, options.axes, options.rate, inputBytes, &model);
  return model;
}
