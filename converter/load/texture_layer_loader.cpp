// One texture layer of a mesh: its name, texture coordinates and, on
// request, its tangent frame in one of the three stored forms.
#include "mesh_loading.h"
#include "om_schema.h"
#include "om_vector_schema.h"

namespace ORVA {

namespace {

// A double-precision vector, so the cross and dot products of the tangent frame are taken before
// any rounding to float; Direction narrows the results back to float.
struct Vector3d {
  double x, y, z;
};

// Keeps only x, y and z; the frame works on the normal's direction and ignores its w.
Vector3d ToDouble(const Vector4& v) { return Vector3d{v.x, v.y, v.z}; }

Vector3d Cross(const Vector3d& u, const Vector3d& v) {
  return Vector3d{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double Dot(const Vector3d& u, const Vector3d& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

// Narrows each component to float and sets w to 0.
Vector4 Direction(const Vector3d& v) {
  return Vector4{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), 0.0f};
}

void ReadTextureCoordinates(OXP::orlResourceCursor& texture, TextureLayer& layer, uint32_t vertexCount) {
  // A layer without this child keeps its flags and coordinates unchanged, so
  // kLayerHasTextureCoordinates is set only when the array is about to be filled.
  OXP::orlResourceCursor coordinates = texture.FindChild(OXP::orlString(kTypeTextureCoordinates));
  if (!coordinates.IsFound()) return;
  OXP::orlMemReader data = coordinates.ParseHeader();
  layer.flags |= kLayerHasTextureCoordinates;
  InRecord(data, [&] {
    // Checks that one record per vertex is present before allocating, so a short object fails here
    // rather than partway through the loop.
    data.RequireRecords(vertexCount, kTextureCoordinateRecordSize, "entries", data.Here());
    layer.textureCoordinates.Allocate(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) {
      // The first float is u and the second is v; reading u into its own variable fixes that
      // order.
      const float u = data.ReadFloat();
      layer.textureCoordinates[v] = TextureCoordinate{u, data.ReadFloat()};
    }
  });
}

// kNone: no tangent object that this mesh can decode.
enum class TangentForm { kNone, kFull, kCompressed, kHighCompressed };

// The first tangent object by preference; the high form only pairs with
// compressed normals, since it is relative to their angles.
TangentForm FindTangentObject(OXP::orlResourceCursor& texture, bool haveCompressedNormals,
                              OXP::orlResourceCursor* found) {
  *found = texture.FindChild(OXP::orlString(kTypeTangentVectors));
  // The order of search is full, then compressed, then high; the first one present wins even when
  // several are stored.
  if (found->IsFound()) return TangentForm::kFull;
  *found = texture.FindChild(OXP::orlString(kTypeCompressedTangentVectors));
  if (found->IsFound()) return TangentForm::kCompressed;
  // Without compressed normals the high form cannot be decoded, so a layer that holds only that
  // form gets kNone.
  if (!haveCompressedNormals) return TangentForm::kNone;
  *found = texture.FindChild(OXP::orlString(kTypeHighCompressedTangentVectors));
  return found->IsFound() ? TangentForm::kHighCompressed : TangentForm::kNone;
}

// Never reached with kNone, because ReadTangentFrames returns before reading; the default
// therefore covers only kHighCompressed.
uint32_t RecordSize(TangentForm form) {
  switch (form) {
    case TangentForm::kFull:
      return kTangentRecordSize;
    case TangentForm::kCompressed:
      return kCompressedTangentRecordSize;
    default:
      return kHighTangentRecordSize;
  }
}

void ReadTangentRecords(OXP::orlMemReader& data, TangentForm form, TextureLayer& layer, const Mesh& mesh,
                        const CompressedNormal* compressedNormals, uint32_t flags) {
  const uint32_t vertexCount = mesh.VertexCount();
  data.RequireRecords(vertexCount, RecordSize(form), "entries", data.Here());
  // Bitangents can be left out, but tangents and handedness are always filled once a form is
  // found.
  const bool fillBitangents = !(flags & kLoadNoBitangents);
  layer.flags |= kLayerHasTangents;
  layer.tangents.Allocate(vertexCount);
  layer.handedness.Allocate(vertexCount);
  if (fillBitangents) {
    layer.flags |= kLayerHasBitangents;
    layer.bitangents.Allocate(vertexCount);
  }
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const Vector3d normal = ToDouble(mesh.normals[v]);
    Vector3d tangent;
    Vector3d bitangent;
    double handedness;
    if (form == TangentForm::kFull) {
      float t[3], b[3];
      data.ReadVector3(t);
      data.ReadVector3(b);
      tangent = Vector3d{t[0], t[1], t[2]};
      bitangent = Vector3d{b[0], b[1], b[2]};
      // The handedness is the signed projection of the stored bitangent on normal × tangent. For
      // example, normal (0,0,1) and tangent (1,0,0) give (0,1,0); bitangent (0,1,0) gives 1 and
      // (0,-1,0) gives -1.
      handedness = Dot(Cross(normal, tangent), bitangent);
    } else {
      if (form == TangentForm::kCompressed) {
        float t[3];
        data.ReadVector3(t);
        tangent = Vector3d{t[0], t[1], t[2]};
        handedness = data.ReadFloat();
      } else {
        double t[3];
        // One 16-bit value per vertex, decoded against that vertex's compressed normal;
        // compressedNormals is non-null here, since FindTangentObject returns this form only when
        // it is.
        handedness = DecodeHighTangent(compressedNormals[v], data.ReadUInt16(), t);
        tangent = Vector3d{t[0], t[1], t[2]};
      }
      // The compressed forms rebuild the bitangent as handedness × (normal × tangent), which
      // reverses the derivation used for the full form.
      const Vector3d cross = Cross(normal, tangent);
      bitangent = Vector3d{cross.x * handedness, cross.y * handedness, cross.z * handedness};
    }
    layer.tangents[v] = Direction(tangent);
    layer.handedness[v] = static_cast<float>(handedness);
    if (fillBitangents) layer.bitangents[v] = Direction(bitangent);
  }
}

void ReadTangentFrames(OXP::orlResourceCursor& texture, TextureLayer& layer, const Mesh& mesh,
                       const CompressedNormal* compressedNormals, uint32_t flags) {
  OXP::orlResourceCursor object;
  // Whether compressed normals were passed decides whether the high form is searched for.
  const TangentForm form = FindTangentObject(texture, compressedNormals != nullptr, &object);
  if (form == TangentForm::kNone) return;
  // Handedness and bitangents are built from the vertex normals; a mesh whose
  // normals are missing gets no tangent frame rather than a made-up one.
  const uint32_t vertexCount = mesh.VertexCount();
  // This check runs before the header is parsed, so on a mismatch the layer's flags and arrays
  // stay as they were; it also keeps mesh.normals[v] in range for every vertex.
  if (mesh.normals.Count() != vertexCount) return;
  OXP::orlMemReader data = object.ParseHeader();
  InRecord(data, [&] { ReadTangentRecords(data, form, layer, mesh, compressedNormals, flags); });
}

}  // namespace

void ovSKNMeshTextureLoadIterator::Visit(OXP::orlMediaContainer& /*container*/, OXP::orlStringRef /*name*/,
                                         OXP::orlResourceCursor cursor) {
  // Once done is set or the layer slots run out, later texture children are ignored; each visit
  // takes one slot and advances nextLayer.
  if (done || layersLeft_ == 0) return;
  TextureLayer& layer = *nextLayer++;
  --layersLeft_;
  // With kLoadFirstTextureOnly, done is set after the slot is taken, so the first layer is still
  // loaded in full.
  if (flags & kLoadFirstTextureOnly) done = true;
  OXP::orlMemReader data = cursor.ParseHeader();
  InRecord(data, [&] { layer.name = data.ReadOptionalString(); });
  const uint32_t vertexCount = mesh->VertexCount();
  // Both readers size their arrays by the mesh's vertex count, one entry per vertex.
  if (flags & kLoadTextureCoordinates) ReadTextureCoordinates(cursor, layer, vertexCount);
  if (flags & kLoadTangentFrames) ReadTangentFrames(cursor, layer, *mesh, compressedNormals, flags);
}

}  // namespace ORVA
