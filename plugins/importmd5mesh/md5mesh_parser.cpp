#include "md5mesh_parser.h"

#include "md5_scanner.h"
#include "md5mesh_joint_math.h"

namespace {

constexpr uint32_t kMaxJoints = 65536;
// Tokens of one entry, the smallest amount of text an entry can take.
constexpr uint64_t kJointEntryTokens = 12;
constexpr uint64_t kMeshBlockTokens = 11;
constexpr uint64_t kVertexEntryTokens = 8;
constexpr uint64_t kBakedNormalTokens = 5;
constexpr uint64_t kTriangleEntryTokens = 5;
constexpr uint64_t kWeightEntryTokens = 9;
// Vertex weight ranges may overlap, so the weights applied over all vertices
// can grow with the square of the file size. Skinning and blend matching cost
// one step per applied weight; this cap (far above any real model, which
// applies each weight once) keeps a crafted file from running for hours.
constexpr uint64_t kMaxAppliedWeights = uint64_t{1} << 27;

// The current token as a name (the bytes between the quotes of a quoted token,
// or the bare token).
void AssignTokenText(const Md5Scanner* scanner, OXP::orlString* out) {
  out->Assign(scanner->tokenStart, scanner->tokenLength);
}

bool NextName(Md5Scanner* scanner, OXP::orlString* out) {
  if (!ScanToken(scanner)) return false;
  AssignTokenText(scanner, out);
  return true;
}

// A count from the file: refused when negative, or when the rest of the text
// cannot hold that many entries of the given size.
bool NextCount(Md5Scanner* scanner, uint64_t tokensPerEntry, uint32_t* count) {
  int32_t value;
  if (!NextTokenInt(scanner, &value) || value < 0) return false;
  if (!TextCanHoldTokens(scanner, static_cast<uint64_t>(value) * tokensPerEntry)) return false;
  *count = static_cast<uint32_t>(value);
  return true;
}

// An entry's own index, which must equal its position.
bool NextIndexIs(Md5Scanner* scanner, uint32_t expected) {
  int32_t value;
  return NextTokenInt(scanner, &value) && static_cast<uint32_t>(value) == expected;
}

// "(" then count reals then ")".
bool NextBracketedReals(Md5Scanner* scanner, double* values, int count) {
  if (!NextTokenIs(scanner, "(")) return false;
  for (int i = 0; i < count; ++i) {
    if (!NextTokenReal(scanner, &values[i])) return false;
  }
  return NextTokenIs(scanner, ")");
}

// Makes room in a global array for used + extra elements, growing the capacity
// geometrically so that many small meshes stay linear. Throws when the vector
// limit is exceeded.
template <typename T>
void ReserveGlobal(OXP::orlVector<T>* array, uint32_t used, uint32_t extra) {
  const uint64_t needed = static_cast<uint64_t>(used) + extra;
  if (needed <= array->Count()) return;
  uint64_t capacity = static_cast<uint64_t>(array->Count()) * 2;
  if (capacity < needed) capacity = needed;
  if (capacity > OXP::orlVector<T>::MaxCount()) capacity = OXP::orlVector<T>::MaxCount();
  if (needed > capacity) throw OXP::orlVectorOversizeException();
  array->Resize(static_cast<uint32_t>(capacity));
}

bool ParseJoints(Md5Scanner* scanner, Md5MeshModel* model) {
  const uint32_t count = model->joints.Count();
  if (!NextTokenIs(scanner, "joints") || !NextTokenIs(scanner, "{")) return false;
  for (uint32_t i = 0; i < count; ++i) {
    Md5Joint& joint = model->joints[i];
    int32_t parent;
    if (!NextName(scanner, &joint.name) || !NextTokenInt(scanner, &parent)) return false;
    // A parent must come before its joint; -1 marks a root.
    if (parent < -1 || parent >= static_cast<int64_t>(i)) return false;
    joint.parent = parent;
    double rotation[3];
    if (!NextBracketedReals(scanner, joint.position, 3) || !NextBracketedReals(scanner, rotation, 3)) return false;
    joint.rotation[0] = rotation[0];
    joint.rotation[1] = rotation[1];
    joint.rotation[2] = rotation[2];
    joint.rotation[3] = RebuildRotationW(rotation[0], rotation[1], rotation[2]);
    ComputeJointMatrices(&joint, parent >= 0 ? &model->joints[static_cast<uint32_t>(parent)] : nullptr);
  }
  return NextTokenIs(scanner, "}");
}

bool ParseVertices(Md5Scanner* scanner, bool bakedNormals, uint32_t meshIndex, Md5MeshModel* model) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  const uint64_t tokensPerVertex = kVertexEntryTokens + (bakedNormals ? kBakedNormalTokens : 0);
  if (!NextTokenIs(scanner, "numverts") || !NextCount(scanner, tokensPerVertex, &mesh.vertexCount)) return false;
  ReserveGlobal(&model->vertices, model->vertexCount, mesh.vertexCount);
  mesh.firstVertex = model->vertexCount;
  const char* keyword = bakedNormals ? "vern" : "vert";
  for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
    Md5Vertex& vertex = model->vertices[model->vertexCount];
    double uv[2];
    int32_t firstWeight, weightCount;
    if (!NextTokenIs(scanner, keyword) || !NextIndexIs(scanner, i) || !NextBracketedReals(scanner, uv, 2) ||
        !NextTokenInt(scanner, &firstWeight) || !NextTokenInt(scanner, &weightCount)) {
      return false;
    }
    vertex.u = uv[0];
    vertex.v = uv[1];
    // Local to the mesh in the file; made global in 64 bits so no sum wraps.
    vertex.firstWeight = static_cast<uint64_t>(static_cast<uint32_t>(firstWeight)) + model->weightCount;
    vertex.weightCount = static_cast<uint32_t>(weightCount);
    vertex.mesh = meshIndex;
    vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0.0;
    if (bakedNormals && !NextBracketedReals(scanner, vertex.normal, 3)) return false;
    vertex.position[0] = vertex.position[1] = vertex.position[2] = 0.0;
    ++model->vertexCount;
  }
  return true;
}

bool ParseTriangles(Md5Scanner* scanner, uint32_t meshIndex, Md5MeshModel* model) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  if (!NextTokenIs(scanner, "numtris") || !NextCount(scanner, kTriangleEntryTokens, &mesh.triangleCount)) {
    return false;
  }
  ReserveGlobal(&model->triangles, model->triangleCount, mesh.triangleCount);
  mesh.firstTriangle = model->triangleCount;
  for (uint32_t j = 0; j < mesh.triangleCount; ++j) {
    Md5Triangle& triangle = model->triangles[model->triangleCount];
    if (!NextTokenIs(scanner, "tri") || !NextIndexIs(scanner, j)) return false;
    for (uint32_t& corner : triangle.corner) {
      int32_t index;
      if (!NextTokenInt(scanner, &index) || static_cast<uint32_t>(index) >= mesh.vertexCount) return false;
      corner = static_cast<uint32_t>(index);
    }
    ++model->triangleCount;
  }
  return true;
}

bool ParseWeights(Md5Scanner* scanner, uint32_t meshIndex, Md5MeshModel* model) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  if (!NextTokenIs(scanner, "numweights") || !NextCount(scanner, kWeightEntryTokens, &mesh.weightCount)) {
    return false;
  }
  ReserveGlobal(&model->weights, model->weightCount, mesh.weightCount);
  const uint32_t jointCount = model->joints.Count();
  for (uint32_t k = 0; k < mesh.weightCount; ++k) {
    Md5Weight& weight = model->weights[model->weightCount];
    int32_t joint;
    if (!NextTokenIs(scanner, "weight") || !NextIndexIs(scanner, k) || !NextTokenInt(scanner, &joint) ||
        static_cast<uint32_t>(joint) >= jointCount || !NextTokenReal(scanner, &weight.bias) ||
        !NextBracketedReals(scanner, weight.position, 3)) {
      return false;
    }
    weight.joint = static_cast<uint32_t>(joint);
    ++model->weightCount;
  }
  return true;
}

bool ParseMeshBlock(Md5Scanner* scanner, bool bakedNormals, uint32_t meshIndex, Md5MeshModel* model) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  if (!NextTokenIs(scanner, "mesh") || !NextTokenIs(scanner, "{") || !NextTokenIs(scanner, "shader") ||
      !NextName(scanner, &mesh.shader)) {
    return false;
  }
  return ParseVertices(scanner, bakedNormals, meshIndex, model) && ParseTriangles(scanner, meshIndex, model) &&
         ParseWeights(scanner, meshIndex, model) && NextTokenIs(scanner, "}");
}

// Checks every vertex's weight range against the whole weight array (and the
// total of applied weights against its cap) before any work is done, then sums
// each vertex's weights' skinned positions.
bool ComputeBindPositions(Md5MeshModel* model) {
  const uint64_t totalWeights = model->weightCount;
  uint64_t appliedWeights = 0;
  for (uint32_t i = 0; i < model->vertexCount; ++i) {
    const Md5Vertex& vertex = model->vertices[i];
    if (vertex.firstWeight >= totalWeights || vertex.firstWeight + vertex.weightCount > totalWeights) return false;
    appliedWeights += vertex.weightCount;
    if (appliedWeights > kMaxAppliedWeights) return false;
  }
  for (uint32_t i = 0; i < model->vertexCount; ++i) {
    Md5Vertex& vertex = model->vertices[i];
    double sum[3] = {0.0, 0.0, 0.0};
    const Md5Weight* weight = &model->weights[static_cast<uint32_t>(vertex.firstWeight)];
    for (uint32_t k = 0; k < vertex.weightCount; ++k, ++weight) {
      double skinned[3];
      TransformPoint(model->joints[weight->joint].object, weight->position, skinned);
      for (int axis = 0; axis < 3; ++axis) sum[axis] += weight->bias * skinned[axis];
    }
    for (int axis = 0; axis < 3; ++axis) vertex.position[axis] = sum[axis];
  }
  return true;
}

}  // namespace

bool ParseMd5Mesh(const char* text, uint32_t size, bool bakedNormals, Md5MeshModel* model) {
  Md5Scanner scanner;
  if (!Md5ScannerStart(&scanner, text, size) || !TokenIs(&scanner, "MD5Version") || !NextTokenIs(&scanner, "10") ||
      !NextTokenIs(&scanner, "commandline") || !ScanToken(&scanner)) {
    return false;
  }
  int32_t jointCount, meshCount;
  if (!NextTokenIs(&scanner, "numJoints") || !NextTokenInt(&scanner, &jointCount) ||
      static_cast<uint32_t>(jointCount) > kMaxJoints) {
    return false;
  }
  if (!NextTokenIs(&scanner, "numMeshes") || !NextTokenInt(&scanner, &meshCount) || meshCount < 0) return false;
  const uint64_t entryTokens = static_cast<uint64_t>(jointCount) * kJointEntryTokens +
                               static_cast<uint64_t>(meshCount) * kMeshBlockTokens;
  if (!TextCanHoldTokens(&scanner, entryTokens)) return false;
  model->joints.Allocate(static_cast<uint32_t>(jointCount));
  model->meshes.Allocate(static_cast<uint32_t>(meshCount));
  if (!ParseJoints(&scanner, model)) return false;
  for (uint32_t m = 0; m < model->meshes.Count(); ++m) {
    if (!ParseMeshBlock(&scanner, bakedNormals, m, model)) return false;
  }
  return ComputeBindPositions(model);
}
