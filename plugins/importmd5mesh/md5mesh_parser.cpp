/*
 * Parses an MD5 mesh text into an Md5MeshModel in one pass. The header counts size the joint and
 * mesh arrays, and each joint gets its matrices as soon as it is read, since its parent is already
 * complete. Each mesh block then appends its vertices, triangles and weights to the model's global
 * arrays, whose used counts advance entry by entry. Each count is checked against the tokens the
 * rest of the text could hold before any allocation. Weight ranges are checked, and bind positions
 * summed, only after the last mesh, because a mesh's weights follow its vertices in the text.
 */
#include "md5mesh_parser.h"

#include <string>

#include "md5_expect.h"
#include "md5mesh_joint_math.h"

namespace {

// This caps the joints array no matter how large the file is.
constexpr uint32_t kMaxJoints = 65536;
// Tokens of one entry, the smallest amount of text an entry can take.
constexpr uint64_t kJointEntryTokens = 12;
// mesh { shader name numverts n numtris n numweights n } is 11 tokens.
constexpr uint64_t kMeshBlockTokens = 11;
// vert i ( u v ) first count is 8 tokens. A baked normal adds ( x y z ), which is 5 more.
constexpr uint64_t kVertexEntryTokens = 8;
constexpr uint64_t kBakedNormalTokens = 5;
constexpr uint64_t kTriangleEntryTokens = 5;
// weight i joint bias ( x y z ) is 9 tokens.
constexpr uint64_t kWeightEntryTokens = 9;
// Vertex weight ranges may overlap, so the weights applied over all vertices
// can grow with the square of the file size. Skinning and blend matching cost
// one step per applied weight; this cap (far above any real model, which
// applies each weight once) keeps a crafted file from running for hours.
constexpr uint64_t kMaxAppliedWeights = uint64_t{1} << 27;

// The next token as a name (the bytes between the quotes of a quoted token,
// or the bare token); refused above the string limit.
bool NextName(Md5Scanner* scanner, const char* what, OXP::orlString* out, Md5Error* error) {
  if (!Md5ExpectToken(scanner, what, error)) return false;
  if (scanner->tokenLength > OXP::kStringLengthLimit) {
    return Md5Fail(scanner, error, "%s of %u bytes is longer than %u", what, scanner->tokenLength,
                   OXP::kStringLengthLimit);
  }
  out->Assign(scanner->tokenStart, scanner->tokenLength);
  return true;
}

// A count from the file after its keyword: refused when negative, or when the
// rest of the text cannot hold that many entries of the given size.
bool NextCount(Md5Scanner* scanner, const char* keyword, uint64_t tokensPerEntry, uint32_t* count,
               Md5Error* error) {
  int32_t value;
  if (!Md5ExpectKeyword(scanner, keyword, error) || !Md5ExpectInt(scanner, keyword, &value, error)) return false;
  if (value < 0) return Md5Fail(scanner, error, "%s %d is negative", keyword, value);
  // value is below 2^31 and tokensPerEntry is at most 13, so the 64-bit product cannot wrap. For
  // example, numverts 1000 with baked normals asks for 13000 tokens.
  if (!TextCanHoldTokens(scanner, static_cast<uint64_t>(value) * tokensPerEntry)) {
    return Md5Fail(scanner, error, "%s %d is more than the rest of the file can hold", keyword, value);
  }
  *count = static_cast<uint32_t>(value);
  return true;
}

// An entry's keyword and its own index, which must equal its position.
bool NextEntryStart(Md5Scanner* scanner, const char* keyword, uint32_t expected, Md5Error* error) {
  int32_t value;
  if (!Md5ExpectKeyword(scanner, keyword, error) || !Md5ExpectInt(scanner, "an index", &value, error)) return false;
  // The cast turns a negative index into a value of at least 2^31. So -1, read as 4294967295,
  // fails the same test as any wrong positive index.
  if (static_cast<uint32_t>(value) == expected) return true;
  return Md5Fail(scanner, error, "expected %s index %u, found %s", keyword, expected,
                 Md5TokenForMessage(scanner).c_str());
}

// "(" then count reals then ")".
bool NextBracketedReals(Md5Scanner* scanner, double* values, int count, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "(", error)) return false;
  for (int i = 0; i < count; ++i) {
    if (!Md5ExpectReal(scanner, "a number", &values[i], error)) return false;
  }
  return Md5ExpectKeyword(scanner, ")", error);
}

// Makes room in a global array for used + extra elements, growing the capacity
// geometrically so that many small meshes stay linear. Throws when the vector
// limit is exceeded.
template <typename T>
void ReserveGlobal(OXP::orlVector<T>* array, uint32_t used, uint32_t extra) {
  // The sum is taken in 64 bits so used + extra cannot wrap. Doubling keeps growth amortized
  // linear: with capacity 100, a need of 150 gives 200 and a need of 300 gives 300.
  const uint64_t needed = static_cast<uint64_t>(used) + extra;
  if (needed <= array->Count()) return;
  uint64_t capacity = static_cast<uint64_t>(array->Count()) * 2;
  if (capacity < needed) capacity = needed;
  // Clamping before the check lets a need between half the limit and the limit still succeed. Only
  // a need above the limit throws.
  if (capacity > OXP::orlVector<T>::MaxCount()) capacity = OXP::orlVector<T>::MaxCount();
  if (needed > capacity) throw OXP::orlVectorOversizeException();
  array->Resize(static_cast<uint32_t>(capacity));
}

bool ParseJoints(Md5Scanner* scanner, Md5MeshModel* model, Md5Error* error) {
  // The count comes from the vector, which ParseMd5Mesh allocated from numJoints.
  const uint32_t count = model->joints.Count();
  if (!Md5ExpectKeyword(scanner, "joints", error) || !Md5ExpectKeyword(scanner, "{", error)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    Md5Joint& joint = model->joints[i];
    int32_t parent;
    if (!NextName(scanner, "a joint name", &joint.name, error) ||
        !Md5ExpectInt(scanner, "a parent index", &parent, error)) {
      return false;
    }
    // A parent must come before its joint; -1 marks a root.
    if (parent < -1) return Md5Fail(scanner, error, "joint %u: parent %d is below -1", i, parent);
    // Refusing parents at or above i rules out self and forward references. So the parent passed
    // below already has its inverse, and the hierarchy has no cycles.
    if (parent >= static_cast<int64_t>(i)) {
      return Md5Fail(scanner, error, "joint %u: parent %d is not below its own index", i, parent);
    }
    joint.parent = parent;
    double rotation[3];
    if (!NextBracketedReals(scanner, joint.position, 3, error) || !NextBracketedReals(scanner, rotation, 3, error)) {
      return false;
    }
    joint.rotation[0] = rotation[0];
    joint.rotation[1] = rotation[1];
    joint.rotation[2] = rotation[2];
    joint.rotation[3] = RebuildRotationW(rotation[0], rotation[1], rotation[2]);
    // Matrices are computed while parsing, which relies on the parent order checked above.
    ComputeJointMatrices(&joint, parent >= 0 ? &model->joints[static_cast<uint32_t>(parent)] : nullptr);
  }
  return Md5ExpectKeyword(scanner, "}", error);
}

bool ParseVertices(Md5Scanner* scanner, bool bakedNormals, uint32_t meshIndex, Md5MeshModel* model,
                   Md5Error* error) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  // Baked normals make each entry longer, so the count check asks for more text.
  const uint64_t tokensPerVertex = kVertexEntryTokens + (bakedNormals ? kBakedNormalTokens : 0);
  if (!NextCount(scanner, "numverts", tokensPerVertex, &mesh.vertexCount, error)) return false;
  // Growing may move the array, so space is reserved before any element reference of this mesh is
  // taken.
  ReserveGlobal(&model->vertices, model->vertexCount, mesh.vertexCount);
  mesh.firstVertex = model->vertexCount;
  const char* keyword = bakedNormals ? "vern" : "vert";
  for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
    // The entry is written at the used count and counted only once it is fully read, so a refused
    // entry is never counted.
    Md5Vertex& vertex = model->vertices[model->vertexCount];
    double uv[2];
    int32_t firstWeight, weightCount;
    if (!NextEntryStart(scanner, keyword, i, error)) return false;
    // This records the offset of the index token. ComputeBindPositions turns it back into a line
    // number when a weight range is bad.
    vertex.textOffset = static_cast<uint32_t>(scanner->tokenStart - scanner->start);
    if (!NextBracketedReals(scanner, uv, 2, error) || !Md5ExpectInt(scanner, "a first weight", &firstWeight, error) ||
        !Md5ExpectInt(scanner, "a weight count", &weightCount, error)) {
      return false;
    }
    vertex.u = static_cast<float>(uv[0]);
    vertex.v = static_cast<float>(uv[1]);
    // Local to the mesh in the file; made global in 64 bits so no sum wraps.
    vertex.firstWeight = static_cast<uint64_t>(static_cast<uint32_t>(firstWeight)) + model->weightCount;
    vertex.weightCount = static_cast<uint32_t>(weightCount);
    vertex.mesh = meshIndex;
    // Without the extension the normal stays at zero.
    double normal[3] = {0.0, 0.0, 0.0};
    if (bakedNormals && !NextBracketedReals(scanner, normal, 3, error)) return false;
    for (int axis = 0; axis < 3; ++axis) {
      vertex.normal[axis] = static_cast<float>(normal[axis]);
      // The position is zeroed here and filled only after every weight is read.
      vertex.position[axis] = 0.0f;
    }
    ++model->vertexCount;
  }
  return true;
}

bool ParseTriangles(Md5Scanner* scanner, uint32_t meshIndex, Md5MeshModel* model, Md5Error* error) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  if (!NextCount(scanner, "numtris", kTriangleEntryTokens, &mesh.triangleCount, error)) return false;
  ReserveGlobal(&model->triangles, model->triangleCount, mesh.triangleCount);
  mesh.firstTriangle = model->triangleCount;
  for (uint32_t j = 0; j < mesh.triangleCount; ++j) {
    Md5Triangle& triangle = model->triangles[model->triangleCount];
    if (!NextEntryStart(scanner, "tri", j, error)) return false;
    for (uint32_t& corner : triangle.corner) {
      int32_t index;
      if (!Md5ExpectInt(scanner, "a vertex index", &index, error)) return false;
      // One unsigned test refuses both a negative corner and one at or above numverts. Corners
      // stay local to the mesh.
      if (static_cast<uint32_t>(index) >= mesh.vertexCount) {
        return Md5Fail(scanner, error, "tri %u: vertex index %s is not below numverts %u", j,
                       Md5TokenForMessage(scanner).c_str(), mesh.vertexCount);
      }
      corner = static_cast<uint32_t>(index);
    }
    ++model->triangleCount;
  }
  return true;
}

bool ParseWeights(Md5Scanner* scanner, uint32_t meshIndex, Md5MeshModel* model, Md5Error* error) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  if (!NextCount(scanner, "numweights", kWeightEntryTokens, &mesh.weightCount, error)) return false;
  ReserveGlobal(&model->weights, model->weightCount, mesh.weightCount);
  const uint32_t jointCount = model->joints.Count();
  for (uint32_t k = 0; k < mesh.weightCount; ++k) {
    Md5Weight& weight = model->weights[model->weightCount];
    int32_t joint;
    if (!NextEntryStart(scanner, "weight", k, error) || !Md5ExpectInt(scanner, "a joint index", &joint, error)) {
      return false;
    }
    // As with triangle corners, the unsigned cast refuses negative joints in the same test.
    if (static_cast<uint32_t>(joint) >= jointCount) {
      return Md5Fail(scanner, error, "weight %u: joint %s is not below numJoints %u", k,
                     Md5TokenForMessage(scanner).c_str(), jointCount);
    }
    if (!Md5ExpectReal(scanner, "a bias", &weight.bias, error) ||
        !NextBracketedReals(scanner, weight.position, 3, error)) {
      return false;
    }
    weight.joint = static_cast<uint32_t>(joint);
    ++model->weightCount;
  }
  return true;
}

bool ParseMeshBlock(Md5Scanner* scanner, bool bakedNormals, uint32_t meshIndex, Md5MeshModel* model,
                    Md5Error* error) {
  Md5Mesh& mesh = model->meshes[meshIndex];
  if (!Md5ExpectKeyword(scanner, "mesh", error) || !Md5ExpectKeyword(scanner, "{", error) ||
      !Md5ExpectKeyword(scanner, "shader", error) || !NextName(scanner, "a shader name", &mesh.shader, error)) {
    return false;
  }
  // Sections must come in this order: vertices, triangles, weights, then the closing brace.
  return ParseVertices(scanner, bakedNormals, meshIndex, model, error) &&
         ParseTriangles(scanner, meshIndex, model, error) && ParseWeights(scanner, meshIndex, model, error) &&
         Md5ExpectKeyword(scanner, "}", error);
}

// Checks every vertex's weight range against the whole weight array (and the
// total of applied weights against its cap) before any work is done, then sums
// each vertex's weights' skinned positions.
bool ComputeBindPositions(const Md5Scanner* scanner, Md5MeshModel* model, Md5Error* error) {
  // firstWeight + weightCount is compared in 64 bits, so the sum cannot wrap.
  const uint64_t totalWeights = model->weightCount;
  uint64_t appliedWeights = 0;
  for (uint32_t i = 0; i < model->vertexCount; ++i) {
    const Md5Vertex& vertex = model->vertices[i];
    const Md5Mesh& mesh = model->meshes[vertex.mesh];
    // Example with 10 weights in all: first 8 with count 3 reaches 11 and is refused. First 10
    // with count 0 is also refused, even though it reads nothing.
    if (vertex.firstWeight >= totalWeights || vertex.firstWeight + vertex.weightCount > totalWeights) {
      // The reason quotes the numbers as the file wrote them: the first weight local to its mesh.
      uint64_t earlierWeights = 0;
      // The sum of the earlier meshes' weights equals the weightCount the vertex was parsed with.
      // Subtracting it gives back the file's value, and the int32 cast shows -1 as -1.
      for (uint32_t m = 0; m < vertex.mesh; ++m) earlierWeights += model->meshes[m].weightCount;
      const int32_t localFirst = static_cast<int32_t>(static_cast<uint32_t>(vertex.firstWeight - earlierWeights));
      error->where.line = Md5LineAt(scanner, scanner->start + vertex.textOffset);
      error->why = "vert " + std::to_string(i - mesh.firstVertex) + " of mesh " + std::to_string(vertex.mesh) +
                      ": first weight " + std::to_string(localFirst) + " with " +
                      std::to_string(static_cast<int32_t>(vertex.weightCount)) + " weights is outside the file's " +
                      std::to_string(totalWeights) + " weights";
      return false;
    }
    // The check runs at each step, so the 64-bit sum stays near the cap and cannot wrap. It also
    // bounds the second loop's work.
    appliedWeights += vertex.weightCount;
    if (appliedWeights > kMaxAppliedWeights) {
      error->where.line = Md5LineAt(scanner, scanner->start + vertex.textOffset);
      error->why = "the vertices apply more than " + std::to_string(kMaxAppliedWeights) + " weights in all";
      return false;
    }
  }
  // This loop runs only after every range has passed, so each weight pointer stays inside the
  // array.
  for (uint32_t i = 0; i < model->vertexCount; ++i) {
    Md5Vertex& vertex = model->vertices[i];
    double sum[3] = {0.0, 0.0, 0.0};
    const Md5Weight* weight = &model->weights[static_cast<uint32_t>(vertex.firstWeight)];
    for (uint32_t k = 0; k < vertex.weightCount; ++k, ++weight) {
      double skinned[3];
      // Each weight's position is taken from its joint's space into model space by the bind-pose
      // object matrix, then scaled by its bias.
      TransformPoint(model->joints[weight->joint].object, weight->position, skinned);
      for (int axis = 0; axis < 3; ++axis) sum[axis] += weight->bias * skinned[axis];
    }
    // The sum is kept in doubles and rounded to float once per axis.
    for (int axis = 0; axis < 3; ++axis) vertex.position[axis] = static_cast<float>(sum[axis]);
  }
  return true;
}

}  // namespace

bool ParseMd5Mesh(const char* text, uint32_t size, bool bakedNormals, Md5MeshModel* model, Md5Error* error) {
  Md5Scanner scanner;
  if (!Md5StartWithKeyword(&scanner, text, size, "MD5Version", error) || !Md5ExpectKeyword(&scanner, "10", error) ||
      !Md5ExpectKeyword(&scanner, "commandline", error) || !Md5ExpectToken(&scanner, "a command line", error)) {
    return false;
  }
  int32_t jointCount, meshCount;
  if (!Md5ExpectKeyword(&scanner, "numJoints", error) ||
      !Md5ExpectInt(&scanner, "numJoints", &jointCount, error)) {
    return false;
  }
  if (jointCount < 0) return Md5Fail(&scanner, error, "numJoints %d is negative", jointCount);
  // Checking this before the token estimate bounds the joints array regardless of file size.
  if (static_cast<uint32_t>(jointCount) > kMaxJoints) {
    return Md5Fail(&scanner, error, "numJoints %s is above %u", Md5TokenForMessage(&scanner).c_str(), kMaxJoints);
  }
  if (!Md5ExpectKeyword(&scanner, "numMeshes", error) || !Md5ExpectInt(&scanner, "numMeshes", &meshCount, error)) {
    return false;
  }
  if (meshCount < 0) return Md5Fail(&scanner, error, "numMeshes %d is negative", meshCount);
  // With jointCount at most 65536 and meshCount below 2^31, the 64-bit sum cannot wrap.
  const uint64_t entryTokens = static_cast<uint64_t>(jointCount) * kJointEntryTokens +
                               static_cast<uint64_t>(meshCount) * kMeshBlockTokens;
  if (!TextCanHoldTokens(&scanner, entryTokens)) {
    return Md5Fail(&scanner, error, "numJoints %d and numMeshes %d are more than the rest of the file can hold",
                   jointCount, meshCount);
  }
  // These sizes set the loop counts in ParseJoints and in the mesh loop below.
  model->joints.Allocate(static_cast<uint32_t>(jointCount));
  model->meshes.Allocate(static_cast<uint32_t>(meshCount));
  if (!ParseJoints(&scanner, model, error)) return false;
  for (uint32_t m = 0; m < model->meshes.Count(); ++m) {
    if (!ParseMeshBlock(&scanner, bakedNormals, m, model, error)) return false;
  }
  // Bind positions come last, since they need every mesh's weights and all joint matrices.
  return ComputeBindPositions(&scanner, model, error);
}
