// One mesh section: vertices (point indices and their blends), triangles,
// optional positions, normals (plain or compressed) and texture layers.
#include <string>
#include <vector>

#include "mesh_loading.h"
#include "om_schema.h"
#include "om_vector_schema.h"

namespace ORVA {

namespace {

// Each vertex is a point index below the point count. Its blend is copied from the group's point
// blends, so ReadDeform must have filled and checked them first.
void ReadVertices(OXP::orlMemReader& data, Mesh& mesh, const MeshGroup& group, uint32_t vertexCount,
                  const om::Where& countAt) {
  data.RequireRecords(vertexCount, kVertexRecordSize, "vertices", countAt);
  mesh.pointIndices.Allocate(vertexCount);
  mesh.blendIndices.Allocate(vertexCount);
  const uint32_t pointCount = group.points.Count();
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const om::Where pointAt = data.Here();
    const uint32_t point = data.ReadUInt32();
    if (point >= pointCount)
      throw OXP::orlMalformedDataException(pointAt, "vertex " + std::to_string(v) + ": point index " +
                                                        std::to_string(point) + " is not below the " +
                                                        std::to_string(pointCount) + " points");
    mesh.pointIndices[v] = point;
    mesh.blendIndices[v] = group.pointBlends[point];
  }
}

// A triangle is three vertex indices, each checked against this mesh's vertex count, so
// ReadVertices must run first.
void ReadTriangles(OXP::orlMemReader& data, Mesh& mesh, uint32_t triangleCount, const om::Where& countAt) {
  data.RequireRecords(triangleCount, kTriangleRecordSize, "triangles", countAt);
  mesh.triangles.Allocate(triangleCount);
  const uint32_t vertexCount = mesh.pointIndices.Count();
  for (uint32_t t = 0; t < triangleCount; ++t) {
    for (int c = 0; c < 3; ++c) {
      const om::Where cornerAt = data.Here();
      const uint32_t corner = data.ReadUInt32();
      if (corner >= vertexCount)
        throw OXP::orlMalformedDataException(cornerAt, "triangle " + std::to_string(t) + ": corner " +
                                                           std::to_string(c) + ": vertex index " +
                                                           std::to_string(corner) + " is not below the " +
                                                           std::to_string(vertexCount) + " vertices");
      mesh.triangles[t].corner[c] = corner;
    }
  }
}

// ReadVertices already checked the point indices, so each lookup stays inside the points table and
// keeps the point's w = 1.
void CopyPositions(Mesh& mesh, const MeshGroup& group) {
  mesh.positions.Allocate(mesh.VertexCount());
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) mesh.positions[v] = group.points[mesh.pointIndices[v]];
}

// Plain Normals win over CompressedNormals; compressed pairs are kept in
// rawNormals for the tangent frames of the texture layers.
void ReadNormals(OXP::orlResourceCursor& meshCursor, Mesh& mesh, std::vector<CompressedNormal>& rawNormals) {
  // There is one normal per vertex, so the header's vertex count decides how many entries the
  // child must hold.
  const uint32_t vertexCount = mesh.VertexCount();
  OXP::orlResourceCursor plain = meshCursor.FindChild(OXP::orlString(kTypeNormals));
  if (plain.IsFound()) {
    OXP::orlMemReader data = plain.ParseHeader();
    mesh.flags |= kMeshHasNormals;
    static_assert(kNormalRecordSize == 12, "a normal is three floats");
    // Normals get w = 0 as directions. A failure takes the position where the entries begin,
    // because the count comes from the mesh header.
    InRecord(data, [&] { ReadVector3Records(data, vertexCount, 0.0f, mesh.normals, "entries", data.Here()); });
    return;
  }
  OXP::orlResourceCursor compressed = meshCursor.FindChild(OXP::orlString(kTypeCompressedNormals));
  if (!compressed.IsFound()) return;
  OXP::orlMemReader data = compressed.ParseHeader();
  mesh.flags |= kMeshHasNormals;
  InRecord(data, [&] {
    // Each entry is two 16-bit values, azimuth then inclination. Each is decoded at once and also
    // kept raw.
    data.RequireRecords(vertexCount, kCompressedNormalRecordSize, "entries", data.Here());
    mesh.normals.Allocate(vertexCount);
    rawNormals.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) {
      const uint16_t azimuth = data.ReadUInt16();
      const uint16_t inclination = data.ReadUInt16();
      rawNormals[v] = CompressedNormal{azimuth, inclination};
      mesh.normals[v] = DecodeCompressedNormal(azimuth, inclination);
    }
  });
}

void ReadTextureLayers(OXP::orlResourceCursor& meshCursor, Mesh& mesh, const std::vector<CompressedNormal>& rawNormals,
                       uint32_t flags) {
  const OXP::orlString textureType(kTypeTexture);
  const uint32_t textureCount = meshCursor.CountChildren(textureType);
  // With kLoadFirstTextureOnly the table holds a single layer, whatever textureCount is.
  const uint32_t layerCount = (flags & kLoadFirstTextureOnly) ? 1 : textureCount;
  mesh.layers.Allocate(layerCount);
  // Back pointers are set before the iterator runs, so each layer already knows its mesh while it
  // is being filled.
  for (uint32_t i = 0; i < layerCount; ++i) mesh.layers[i].mesh = &mesh;
  ovSKNMeshTextureLoadIterator loader(mesh.layers.Data(), layerCount, &mesh,
                                      rawNormals.empty() ? nullptr : rawNormals.data(), flags);
  meshCursor.ForEachChild(textureType, loader);
}

void LoadMesh(OXP::orlResourceCursor& cursor, Mesh& mesh, MeshGroup& group, uint32_t flags, uint64_t& budget) {
  // Tangent frames need normals, so without kLoadNormals the bit is cleared in this call's copy of
  // the flags.
  if (!(flags & kLoadNormals)) flags &= ~static_cast<uint32_t>(kLoadTangentFrames);
  mesh.group = &group;
  OXP::orlMemReader data = cursor.ParseHeader();
  InRecord(data, [&] {
    data.Skip(kInt32Size);  // points name: meshes pair with points by owner
    const om::Where vertexCountAt = data.Here();
    const uint32_t vertexCount = data.ReadUInt32();
    const om::Where triangleCountAt = data.Here();
    const uint32_t triangleCount = data.ReadUInt32();
    // The cost is four bytes per vertex and twelve per triangle: 100 vertices and 50 triangles
    // take 400 + 600 = 1000 bytes. The budget belongs to the iterator and shrinks across every
    // mesh, so naming one mesh many times cannot claim more than the file size in total.
    const uint64_t bytes = 4ull * vertexCount + 12ull * triangleCount;
    if (bytes > budget)
      throw OXP::orlMalformedDataException(vertexCountAt, std::to_string(vertexCount) + " vertices and " +
                                                              std::to_string(triangleCount) + " triangles (" +
                                                              std::to_string(bytes) + " bytes) pass the " +
                                                              std::to_string(budget) +
                                                              " bytes the file leaves for meshes");
    budget -= bytes;
    // Vertices come before triangles because triangle corners are checked against the vertex
    // count.
    ReadVertices(data, mesh, group, vertexCount, vertexCountAt);
    ReadTriangles(data, mesh, triangleCount, triangleCountAt);
    if (flags & kLoadPositions) CopyPositions(mesh, group);
  });
  // Normals and texture layers parse their own child records, so they sit outside this record's
  // InRecord.
  std::vector<CompressedNormal> rawNormals;
  if (flags & kLoadNormals) ReadNormals(cursor, mesh, rawNormals);
  if (flags & kLoadTextures) ReadTextureLayers(cursor, mesh, rawNormals, flags);
}

}  // namespace

Vector4 DecodeCompressedNormal(uint16_t azimuth, uint16_t inclination) {
  float xyz[3];
  DecodeCompressedNormalFloat(CompressedNormal{azimuth, inclination}, xyz);
  return Vector4{xyz[0], xyz[1], xyz[2], 0.0f};
}

void ovSKNMeshLoaderIterator::Visit(OXP::orlMediaContainer& /*container*/, OXP::orlStringRef /*name*/,
                                    OXP::orlResourceCursor cursor) {
  // The visit walks the same entries as the count that sized the table.
  if (loaded >= group->meshes.Count())
    throw OXP::orlMalformedDataException(cursor.Header().Here(), "more meshes than the table of contents counted");
  // loaded counts the meshes filled so far and is also the index of the next one.
  Mesh& mesh = group->meshes[loaded++];
  LoadMesh(cursor, mesh, *group, flags, dataBudget_);
}

}  // namespace ORVA
