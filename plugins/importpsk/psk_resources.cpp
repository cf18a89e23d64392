#include "psk_resources.h"

#include <cmath>
#include <cstdlib>

#include "data_stream.h"
#include "om_fatal.h"
#include "om_schema.h"
#include "psk_blends.h"

namespace {

const int kTableAllocationFailed = 275;

// Faces sort into one bucket per material index; a face's material index is a
// byte, so materials from 256 on never have faces.
const uint32_t kFaceMaterialLimit = 256;

// Null when the table cannot be allocated; the caller reports it.
uint32_t* AllocateIndices(uint32_t count) {
  return static_cast<uint32_t*>(std::malloc(static_cast<size_t>(count == 0 ? 1 : count) * sizeof(uint32_t)));
}

void WritePoints(HostServices* host, StringEntry* model, const PskData* psk, MediaObject* points) {
  host->AddHint(model, kType3DPoints, kHintPoint, static_cast<int32_t>(psk->pointCount));
  DataStream stream;
  StreamBegin(&stream, host, points);
  StreamUInt32(&stream, psk->pointCount);
  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    StreamFloat(&stream, psk->points[i].x);
    StreamFloat(&stream, psk->points[i].y);
    StreamFloat(&stream, psk->points[i].z);
  }
  StreamFlush(&stream);
}

// The deformation child of the points: skeleton name, bindings, blends (each
// written at its first point), then every point's blend index.
void WriteDeform(HostServices* host, StringEntry* model, PskData* psk, MediaObject* points) {
  uint32_t bindingCount = 0;
  uint32_t blendCount = BuildWeightBlends(psk, &bindingCount);

  MediaObject* deform = host->CreateChildObject(points, host->InternString(kTypeSkeletalDeform));
  host->AddHint(model, kTypeSkeletalDeform, kHintBoneBinding, static_cast<int32_t>(bindingCount));
  host->AddHint(model, kTypeSkeletalDeform, kHintWeightBlend, static_cast<int32_t>(blendCount));

  DataStream stream;
  StreamBegin(&stream, host, deform);
  StreamOptionalStringRef(&stream, model);
  StreamUInt32(&stream, bindingCount);
  StreamUInt32(&stream, blendCount);
  for (uint32_t b = 0; b < psk->boneCount; ++b) {
    if (psk->boneUse[b].used) StreamOptionalStringRef(&stream, host->InternString(psk->bones[b].name));
  }

  // The weight counts of all blends go into one hint: the project adds them up
  // anyway, and one call per blend would cost a hint lookup per point.
  int64_t weightTotal = 0;
  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    if (psk->pointWeights[i].canonical == i) weightTotal += psk->pointWeights[i].count;
  }
  if (blendCount != 0) host->AddHint(model, kTypeSkeletalDeform, kHintWeight, static_cast<int32_t>(weightTotal));

  for (uint32_t i = 0; i < psk->pointCount; ++i) {
    const PskPointWeights& point = psk->pointWeights[i];
    if (point.canonical != i) continue;
    StreamUInt32(&stream, point.count);
    for (uint32_t k = 0; k < point.count; ++k) {
      const PskWeight& w = psk->weights[point.first + k];
      StreamUInt32(&stream, psk->boneUse[w.boneIndex].binding);
      StreamFloat(&stream, w.weight);
    }
  }
  for (uint32_t i = 0; i < psk->pointCount; ++i) StreamUInt32(&stream, psk->pointWeights[i].blend);
  StreamFlush(&stream);
}

// Face indices grouped by material, each group in file order (a counting sort).
// `groupStart` receives kFaceMaterialLimit + 1 offsets into `order`.
void GroupFacesByMaterial(const PskData* psk, uint32_t* groupStart, uint32_t* order) {
  for (uint32_t m = 0; m <= kFaceMaterialLimit; ++m) groupStart[m] = 0;
  for (uint32_t f = 0; f < psk->faceCount; ++f) ++groupStart[psk->faces[f].materialIndex + 1];
  for (uint32_t m = 0; m < kFaceMaterialLimit; ++m) groupStart[m + 1] += groupStart[m];
  uint32_t next[kFaceMaterialLimit];
  for (uint32_t m = 0; m < kFaceMaterialLimit; ++m) next[m] = groupStart[m];
  for (uint32_t f = 0; f < psk->faceCount; ++f) order[next[psk->faces[f].materialIndex]++] = f;
}

void WriteMeshSection(HostServices* host, StringEntry* model, PskData* psk, uint32_t material,
                      const uint32_t* sectionFaces, uint32_t triangleCount, uint32_t* vertexWedges, bool fileNormals) {
  uint32_t vertexCount = SelectMeshSection(psk, material, sectionFaces, triangleCount, vertexWedges);

  MediaObject* mesh = host->CreateResource(host->InternString(kTypeTriangleMesh));
  mesh->owner = model;
  host->AddHint(model, kTypeTriangleMesh, kHintVertex, static_cast<int32_t>(vertexCount));
  host->AddHint(model, kTypeTriangleMesh, kHintTriangle, static_cast<int32_t>(triangleCount));
  DataStream stream;
  StreamBegin(&stream, host, mesh);
  StreamOptionalStringRef(&stream, model);
  StreamUInt32(&stream, vertexCount);
  StreamUInt32(&stream, triangleCount);
  for (uint32_t v = 0; v < vertexCount; ++v) StreamUInt32(&stream, psk->wedges[vertexWedges[v]].pointIndex);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    for (uint32_t wedge : psk->faces[sectionFaces[t]].wedgeIndex) StreamUInt32(&stream, psk->wedgeUse[wedge].vertex);
  }
  StreamFlush(&stream);

  MediaObject* texture = host->CreateChildObject(mesh, host->InternString(kTypeTexture));
  StreamBegin(&stream, host, texture);
  StreamOptionalStringRef(&stream, host->InternString(psk->materials[material].name));
  StreamFlush(&stream);

  MediaObject* coordinates = host->CreateChildObject(texture, host->InternString(kTypeTextureCoordinates));
  StreamBegin(&stream, host, coordinates);
  for (uint32_t v = 0; v < vertexCount; ++v) {
    StreamFloat(&stream, psk->wedges[vertexWedges[v]].u);
    StreamFloat(&stream, psk->wedges[vertexWedges[v]].v);
  }
  StreamFlush(&stream);

  if (!fileNormals) return;
  // The file's normal of each vertex's point, normalised, in the uncompressed
  // layout the normals command writes, as the mesh's next child.
  MediaObject* normals = host->CreateChildObject(mesh, host->InternString(kTypeNormals));
  // A name on a Normals child (not written to the container) tells the
  // normals command that these came from the file and must stay.
  normals->name = normals->type;
  StreamBegin(&stream, host, normals);
  for (uint32_t v = 0; v < vertexCount; ++v) {
    float normal[3];
    NormalisedFileNormal(psk->normals[psk->wedges[vertexWedges[v]].pointIndex], normal);
    for (float component : normal) StreamFloat(&stream, component);
  }
  StreamFlush(&stream);
}

void WriteMeshSections(HostServices* host, StringEntry* model, PskData* psk, bool fileNormals) {
  uint32_t groupStart[kFaceMaterialLimit + 1];
  uint32_t* faceOrder = AllocateIndices(psk->faceCount);
  uint32_t* vertexWedges = AllocateIndices(psk->wedgeCount);
  psk->wedgeUse =
      static_cast<PskWedgeUse*>(std::calloc(psk->wedgeCount == 0 ? 1 : psk->wedgeCount, sizeof(PskWedgeUse)));
  if (!faceOrder || !vertexWedges || !psk->wedgeUse) {
    std::free(faceOrder);
    std::free(vertexWedges);
    OmFail(OmError(OmText("PSK parse failed: %i", kTableAllocationFailed)));
  }
  GroupFacesByMaterial(psk, groupStart, faceOrder);
  for (uint32_t m = 0; m < psk->materialCount; ++m) {
    const uint32_t* sectionFaces = faceOrder;
    uint32_t triangleCount = 0;
    if (m < kFaceMaterialLimit) {
      sectionFaces = faceOrder + groupStart[m];
      triangleCount = groupStart[m + 1] - groupStart[m];
    }
    WriteMeshSection(host, model, psk, m, sectionFaces, triangleCount, vertexWedges, fileNormals);
  }
  std::free(faceOrder);
  std::free(vertexWedges);
}

}  // namespace

void NormalisedFileNormal(const PskPoint& in, float out[3]) {
  double v[3] = {in.x, in.y, in.z};
  const double squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double length = squared == 0.0 ? 1.0 : std::sqrt(squared);
  for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(v[k] / length);
}

void ConvertPskBoneRotation(const float in[4], bool rootBone, float out[4]) {
  float x = in[0], y = in[1], z = in[2], w = in[3];
  if (w == 2.0f) {
    w = 1.0f;
  } else if (w == -2.0f) {
    w = -1.0f;
  }
  w = -w;
  if (w < 0.0f) {
    x = -x;
    y = -y;
    z = -z;
    w = -w;
  }
  if (rootBone) {
    x = -x;
    z = -z;
  }
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

void WritePskSkeleton(HostServices* host, StringEntry* model, const PskData* psk) {
  MediaObject* skeleton = host->CreateResource(host->InternString(kTypeSkeleton));
  skeleton->name = model;
  skeleton->owner = model;
  host->AddHint(model, kTypeSkeleton, kHintBone, static_cast<int32_t>(psk->boneCount));
  DataStream stream;
  StreamBegin(&stream, host, skeleton);
  StreamUInt32(&stream, psk->boneCount);
  for (uint32_t i = 0; i < psk->boneCount; ++i) {
    const PskBone& bone = psk->bones[i];
    // Stored parents are index + 1 with 0 for the root; the root's file entry is not used.
    StreamInt32(&stream, i == 0 ? 0 : bone.parentIndex + 1);
    StreamOptionalStringRef(&stream, host->InternString(bone.name));
    for (float p : bone.position) StreamFloat(&stream, p);
    float rotation[4];
    ConvertPskBoneRotation(bone.rotation, i == 0, rotation);
    for (float r : rotation) StreamFloat(&stream, r);
  }
  StreamFlush(&stream);
}

void WritePskMesh(HostServices* host, StringEntry* model, PskData* psk, bool fileNormals) {
  MediaObject* points = host->CreateResource(host->InternString(kType3DPoints));
  points->name = model;
  points->owner = model;
  WritePoints(host, model, psk, points);
  // Without weights the model is static: no deformation is written (nor its hints).
  if (psk->weightCount != 0) WriteDeform(host, model, psk, points);
  WriteMeshSections(host, model, psk, fileNormals && psk->hasNormals);
}
