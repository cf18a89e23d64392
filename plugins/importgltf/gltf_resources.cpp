#include "gltf_resources.h"

#include <cmath>
#include <vector>

#include "md5_data_writer.h"
#include "om_schema.h"

namespace {

// Values reach the objects' data a block at a time (Md5DataWriter is the
// importers' shared block writer).
using BlockWriter = Md5DataWriter;

float DerivedW(const float* rotation) {
  const double x = rotation[0], y = rotation[1], z = rotation[2];
  const double rest = 1.0 - x * x - y * y - z * z;
  return rest >= 0.0 ? static_cast<float>(std::sqrt(rest)) : 0.0f;
}

void WriteSkeleton(HostServices* host, const GltfModel& model, StringEntry* modelName) {
  MediaObject* skeleton = host->CreateResource(host->InternString(kTypeSkeleton));
  skeleton->name = modelName;
  skeleton->owner = modelName;
  host->AddHint(modelName, kTypeSkeleton, kHintBone, static_cast<int32_t>(model.bones.size()));
  BlockWriter data(host, &skeleton->data);
  data.Int32(static_cast<int32_t>(model.bones.size()));
  for (const ModelBone& bone : model.bones) {
    data.Int32(bone.parent + 1);
    data.OptionalStringRef(host->InternString(bone.name.c_str()));
    for (float value : bone.position) data.Float(value);
    for (float value : bone.rotation) data.Float(value);
  }
}

void WriteDeform(HostServices* host, const GltfModel& model, MediaObject* points, StringEntry* modelName) {
  // Bindings: the bones some blend uses, in bone order.
  std::vector<int32_t> binding(model.bones.size(), -1);
  for (const ModelInfluence& influence : model.blends.influences) binding[influence.bone] = 0;
  int32_t bindingCount = 0;
  for (int32_t& slot : binding) {
    if (slot == 0) slot = bindingCount++;
  }
  const uint32_t blendCount = model.blends.Count();
  MediaObject* deform = host->CreateChildObject(points, host->InternString(kTypeSkeletalDeform));
  host->AddHint(modelName, kTypeSkeletalDeform, kHintBoneBinding, bindingCount);
  host->AddHint(modelName, kTypeSkeletalDeform, kHintWeightBlend, static_cast<int32_t>(blendCount));
  if (blendCount != 0) {
    host->AddHint(modelName, kTypeSkeletalDeform, kHintWeight, static_cast<int32_t>(model.blends.influences.size()));
  }
  BlockWriter data(host, &deform->data);
  data.OptionalStringRef(modelName);
  data.Int32(bindingCount);
  data.Int32(static_cast<int32_t>(blendCount));
  for (size_t b = 0; b < model.bones.size(); ++b) {
    if (binding[b] >= 0) data.OptionalStringRef(host->InternString(model.bones[b].name.c_str()));
  }
  for (uint32_t blend = 0; blend < blendCount; ++blend) {
    const uint32_t first = model.blends.first[blend], end = model.blends.first[blend + 1];
    data.Int32(static_cast<int32_t>(end - first));
    for (uint32_t i = first; i < end; ++i) {
      data.Int32(binding[model.blends.influences[i].bone]);
      data.Float(model.blends.influences[i].weight);
    }
  }
  for (uint32_t blend : model.pointBlend) data.Int32(static_cast<int32_t>(blend));
}

void WritePoints(HostServices* host, const GltfModel& model, StringEntry* modelName) {
  MediaObject* points = host->CreateResource(host->InternString(kType3DPoints));
  points->name = modelName;
  points->owner = modelName;
  const uint32_t pointCount = static_cast<uint32_t>(model.pointBlend.size());
  host->AddHint(modelName, kType3DPoints, kHintPoint, static_cast<int32_t>(pointCount));
  {
    BlockWriter data(host, &points->data);
    data.Int32(static_cast<int32_t>(pointCount));
    for (float coordinate : model.points) data.Float(coordinate);
  }
  WriteDeform(host, model, points, modelName);
}

void WriteMesh(HostServices* host, const ModelMesh& mesh, StringEntry* modelName) {
  MediaObject* triangles = host->CreateResource(host->InternString(kTypeTriangleMesh));
  triangles->owner = modelName;
  const uint32_t vertexCount = static_cast<uint32_t>(mesh.vertexPoints.size());
  const uint32_t triangleCount = static_cast<uint32_t>(mesh.corners.size() / 3);
  host->AddHint(modelName, kTypeTriangleMesh, kHintVertex, static_cast<int32_t>(vertexCount));
  host->AddHint(modelName, kTypeTriangleMesh, kHintTriangle, static_cast<int32_t>(triangleCount));
  {
    BlockWriter data(host, &triangles->data);
    data.OptionalStringRef(modelName);
    data.Int32(static_cast<int32_t>(vertexCount));
    data.Int32(static_cast<int32_t>(triangleCount));
    for (uint32_t point : mesh.vertexPoints) data.Int32(static_cast<int32_t>(point));
    for (uint32_t corner : mesh.corners) data.Int32(static_cast<int32_t>(corner));
  }
  MediaObject* texture = host->CreateChildObject(triangles, host->InternString(kTypeTexture));
  host->WriteOptionalStringRef(&texture->data, host->InternString(mesh.texture.c_str()));
  MediaObject* coordinates = host->CreateChildObject(texture, host->InternString(kTypeTextureCoordinates));
  {
    BlockWriter data(host, &coordinates->data);
    for (float value : mesh.uv) data.Float(value);
  }
  if (mesh.normals.empty()) return;
  MediaObject* normals = host->CreateChildObject(triangles, host->InternString(kTypeNormals));
  // A name on a Normals child (not written to the container) tells the
  // normals command that these came from the file and must stay.
  normals->name = normals->type;
  BlockWriter data(host, &normals->data);
  for (float value : mesh.normals) data.Float(value);
}

void WriteAnimation(HostServices* host, const GltfModel& model, const ModelAnimation& animation,
                    StringEntry* modelName) {
  MediaObject* resource = host->CreateResource(host->InternString(kTypeFrameAnimation));
  resource->name = host->InternString(animation.name.c_str());
  resource->owner = nullptr;
  const uint32_t boneCount = static_cast<uint32_t>(model.bones.size());
  host->AddHint(nullptr, kTypeFrameAnimation, kHintFrame, static_cast<int32_t>(animation.frameCount));
  host->AddHint(nullptr, kTypeFrameAnimation, kHintBone, static_cast<int32_t>(boneCount));
  BlockWriter data(host, &resource->data);
  data.OptionalStringRef(modelName);
  data.Int32(static_cast<int32_t>(animation.frameCount));
  data.Int32(static_cast<int32_t>(boneCount));
  data.Float(animation.rate);
  for (uint32_t b = 0; b < boneCount; ++b) {
    const ModelPose* frames = animation.poses.data() + static_cast<size_t>(b) * animation.frameCount;
    const int32_t flags = GltfTrackFlags(frames, animation.frameCount);
    data.OptionalStringRef(host->InternString(model.bones[b].name.c_str()));
    for (float value : frames[0].values) data.Float(value);
    data.Int32(flags);
    for (uint32_t f = 0; f < animation.frameCount; ++f) {
      for (int c = 0; c < 7; ++c) {
        if (!(flags & (kTrackPositionXConstant << c))) data.Float(frames[f].values[c]);
      }
    }
  }
}

}  // namespace

int32_t GltfTrackFlags(const ModelPose* frames, uint32_t frameCount) {
  int32_t flags = 0;
  for (int c = 0; c < 6; ++c) {
    bool constant = true;
    for (uint32_t f = 1; f < frameCount && constant; ++f) constant = frames[f].values[c] == frames[0].values[c];
    if (constant) flags |= kTrackPositionXConstant << c;
  }
  // The decoder rebuilds w from the stored x, y, z (or frame 0's when constant).
  bool derived = true;
  for (uint32_t f = 0; f < frameCount && derived; ++f) {
    float rotation[3];
    for (int c = 0; c < 3; ++c) {
      rotation[c] = (flags & (kTrackRotationXConstant << c)) ? frames[0].values[3 + c] : frames[f].values[3 + c];
    }
    derived = DerivedW(rotation) == frames[f].values[6];
  }
  if (derived) flags |= kTrackRotationWDerived;
  return flags;
}

void WriteGltfModel(HostServices* host, const GltfModel& model, StringEntry* modelName) {
  WriteSkeleton(host, model, modelName);
  WritePoints(host, model, modelName);
  for (const ModelMesh& mesh : model.meshes) WriteMesh(host, mesh, modelName);
  for (const ModelAnimation& animation : model.animations) WriteAnimation(host, model, animation, modelName);
}
