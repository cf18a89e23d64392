/*
 * Turns a parsed model and its deform tables into host resources: a skeleton with each joint's
 * parent, name, relative translation and quaternion; a point set with each vertex's bind-pose
 * position and a skeletal-deform child; and per mesh a triangle mesh with texture and
 * texture-coordinate children. WriteMd5MeshModel interns the model name once and hands the entry
 * to every writer, which makes it the owner and keys each hint count with it. Vertex, weight and
 * blend indices are global across meshes, while triangle corners stay local to their mesh.
 */
#include "md5mesh_writer.h"

#include "md5_data_writer.h"
#include "md5mesh_joint_math.h"
#include "om_schema.h"

namespace {

void WriteSkeleton(HostServices* host, const Md5MeshModel& model, StringEntry* modelName) {
  MediaObject* skeleton = host->CreateResource(host->InternString(kTypeSkeleton));
  skeleton->name = modelName;
  skeleton->owner = modelName;
  Md5DataWriter data(host, &skeleton->data);
  const uint32_t jointCount = model.joints.Count();
  data.Int32(static_cast<int32_t>(jointCount));
  host->AddHint(modelName, kTypeSkeleton, kHintBone, static_cast<int32_t>(jointCount));
  for (uint32_t j = 0; j < jointCount; ++j) {
    const Md5Joint& joint = model.joints[j];
    // Shifted by one so a root (parent -1) writes 0 and parent p writes p + 1, as in the test's
    // root 0, arm 1, tip 2.
    data.Int32(joint.parent + 1);
    data.OptionalStringRef(host->InternString(joint.name.Text()));
    // Column 3 of the relative matrix holds the joint's translation from its parent.
    for (int axis = 0; axis < 3; ++axis) data.Float(static_cast<float>(joint.relative[axis][3]));
    float rotation[4];
    QuaternionFromMatrix(joint.relative, rotation);
    for (float component : rotation) data.Float(component);
  }
}

void WriteDeform(HostServices* host, const Md5MeshModel& model, const Md5Deform& deform, MediaObject* points,
                 StringEntry* modelName) {
  MediaObject* object = host->CreateChildObject(points, host->InternString(kTypeSkeletalDeform));
  Md5DataWriter data(host, &object->data);
  data.OptionalStringRef(modelName);
  data.Int32(static_cast<int32_t>(deform.bindingCount));
  data.Int32(static_cast<int32_t>(deform.blendCount));
  host->AddHint(modelName, kTypeSkeletalDeform, kHintBoneBinding, static_cast<int32_t>(deform.bindingCount));
  host->AddHint(modelName, kTypeSkeletalDeform, kHintWeightBlend, static_cast<int32_t>(deform.blendCount));
  // Only joints with a non-negative binding are named, in joint order, so the binding numbers
  // written for weights below index into this list.
  for (uint32_t j = 0; j < model.joints.Count(); ++j) {
    if (deform.jointBinding[j] >= 0) data.OptionalStringRef(host->InternString(model.joints[j].name.Text()));
  }
  // Each blend is written once, from the weights of the vertex that blendVertex names for it, as a
  // count followed by (binding, bias) pairs.
  for (uint32_t b = 0; b < deform.blendCount; ++b) {
    const Md5Vertex& vertex = model.vertices[deform.blendVertex[b]];
    data.Int32(static_cast<int32_t>(vertex.weightCount));
    host->AddHint(modelName, kTypeSkeletalDeform, kHintWeight, static_cast<int32_t>(vertex.weightCount));
    const Md5Weight* weight = model.weights.Data() + vertex.firstWeight;
    for (uint32_t k = 0; k < vertex.weightCount; ++k, ++weight) {
      // jointBinding turns the weight's joint index into its position among the bound names
      // written above.
      data.Int32(deform.jointBinding[weight->joint]);
      data.Float(static_cast<float>(weight->bias));
    }
  }
  // Every point gets its blend number; in the hand-written test vertex 2 repeats vertex 0's list
  // and so writes 0, giving 0 1 0.
  for (uint32_t i = 0; i < model.vertexCount; ++i) {
    data.Int32(static_cast<int32_t>(deform.vertexBlend[i]));
  }
}

void WritePoints(HostServices* host, const Md5MeshModel& model, const Md5Deform& deform, StringEntry* modelName) {
  MediaObject* points = host->CreateResource(host->InternString(kType3DPoints));
  points->name = modelName;
  points->owner = modelName;
  host->AddHint(modelName, kType3DPoints, kHintPoint, static_cast<int32_t>(model.vertexCount));
  {
    Md5DataWriter data(host, &points->data);
    data.Int32(static_cast<int32_t>(model.vertexCount));
    for (uint32_t i = 0; i < model.vertexCount; ++i) {
      for (float coordinate : model.vertices[i].position) data.Float(coordinate);
    }
  }
  WriteDeform(host, model, deform, points, modelName);
}

void WriteMesh(HostServices* host, const Md5MeshModel& model, const Md5Mesh& mesh, StringEntry* modelName,
               bool bakedNormals) {
  MediaObject* triangles = host->CreateResource(host->InternString(kTypeTriangleMesh));
  triangles->owner = modelName;
  // Created before the texture child, so Normals comes first among the mesh's children.
  MediaObject* normals = bakedNormals ? host->CreateChildObject(triangles, host->InternString(kTypeNormals)) : nullptr;
  {
    Md5DataWriter data(host, &triangles->data);
    data.OptionalStringRef(modelName);
    data.Int32(static_cast<int32_t>(mesh.vertexCount));
    data.Int32(static_cast<int32_t>(mesh.triangleCount));
    host->AddHint(modelName, kTypeTriangleMesh, kHintVertex, static_cast<int32_t>(mesh.vertexCount));
    host->AddHint(modelName, kTypeTriangleMesh, kHintTriangle, static_cast<int32_t>(mesh.triangleCount));
    // The mesh lists the global point indices of its own vertices, so a mesh starting at point 1
    // with two vertices writes 1 and 2.
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) data.Int32(static_cast<int32_t>(mesh.firstVertex + i));
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
      // Corners are local to the mesh and index the point list above, not the global points.
      for (uint32_t corner : model.triangles[mesh.firstTriangle + t].corner) data.Int32(static_cast<int32_t>(corner));
    }
  }
  MediaObject* texture = host->CreateChildObject(triangles, host->InternString(kTypeTexture));
  host->WriteOptionalStringRef(&texture->data, host->InternString(mesh.shader.Text()));
  MediaObject* coordinates = host->CreateChildObject(texture, host->InternString(kTypeTextureCoordinates));
  // Offset to the mesh's first vertex so index i here is local, matching the point list order.
  const Md5Vertex* vertex = model.vertices.Data() + mesh.firstVertex;
  {
    Md5DataWriter data(host, &coordinates->data);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
      data.Float(vertex[i].u);
      data.Float(vertex[i].v);
    }
  }
  if (normals) {
    // Stored exactly as read, not normalised.
    Md5DataWriter data(host, &normals->data);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
      for (float component : vertex[i].normal) data.Float(component);
    }
  }
}

}  // namespace

void WriteMd5MeshModel(HostServices* host, const Md5MeshModel& model, const Md5Deform& deform,
                       const char* modelName, bool bakedNormals) {
  StringEntry* modelEntry = host->InternString(modelName);
  WriteSkeleton(host, model, modelEntry);
  WritePoints(host, model, deform, modelEntry);
  // Meshes follow the skeleton and points, one triangle-mesh resource each in file order; with no
  // meshes only the first two resources exist.
  for (uint32_t m = 0; m < model.meshes.Count(); ++m) WriteMesh(host, model, model.meshes[m], modelEntry, bakedNormals);
}
