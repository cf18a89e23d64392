// Tangent frame generation over the textures of the mesh sections of one model.
#include "tangent_command.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include "om_fatal.h"
#include "om_options.h"
#include "om_schema.h"

// ReadTangentOptions stores the parsed Compression value straight into an int mode, so these
// values must match or the build stops here.
static_assert(kTangentModeNone == static_cast<int>(om::sdk::Compression::kNone) &&
                  kTangentModeLow == static_cast<int>(om::sdk::Compression::kLow) &&
                  kTangentModeHigh == static_cast<int>(om::sdk::Compression::kHigh),
              "tangent modes follow the compression settings");

namespace {

// This text is passed to every table resize and record check in this file, and to OmFail when a
// mesh has no normals.
const char kTangentsFailed[] = "Tangent vector generation failed";

struct TangentOptions {
  GeneratorName name;
  // This stays kTangentModeNone, which gives full 24-byte TangentVectors records, unless the
  // callback below stores a setting.
  int mode = kTangentModeNone;
};

void ReadTangentOptions(HostServices* host, const Token* args, TangentOptions* options) {
  // The callback parses the compression option from first and word and returns the last token it
  // read. setting starts at kNone, so every call stores some mode.
  ReadGeneratorOptions(host, args, &options->name, [options](const Token* first, const Token* word) {
    om::sdk::Compression setting = om::sdk::Compression::kNone;
    const Token* last = om::sdk::ReadCompressionOption(first, word, &setting);
    options->mode = static_cast<int>(setting);
    return last;
  });
}

// The mesh's normals: decoded from its first CompressedNormals child (whose
// raw pairs are kept for the high form), else read from its first Normals.
// Returns false when the mesh has neither; *compressed tells which was used.
bool LoadMeshNormals(HostServices* host, MediaObject* mesh, uint32_t vertexCount,
                     std::vector<double>* normals, std::vector<CompressedNormal>* packed, bool* compressed) {
  *compressed = false;
  // One cursor serves whichever normals child is read.
  ReadCursor cursor;
  if (MediaObject* pairs = host->FindChildObject(mesh, kTypeCompressedNormals, nullptr)) {
    *compressed = true;
    host->GetObjectData(pairs, &cursor);
    RequireRecords(cursor, vertexCount, kCompressedNormalRecordSize);
    ResizeTable(packed, vertexCount, kTangentsFailed);
    // Widening to 64 bits keeps vertexCount * 3 from wrapping before ResizeTable sees it.
    ResizeTable(normals, uint64_t{vertexCount} * 3, kTangentsFailed);
    for (uint32_t v = 0; v < vertexCount; ++v) {
      CompressedNormal& pair = (*packed)[v];
      // ReadInt16 yields a signed value, and casting back recovers the raw bits. For example,
      // -32768 becomes 0x8000, an azimuth of pi.
      pair.azimuth = static_cast<uint16_t>(host->ReadInt16(&cursor));
      pair.inclination = static_cast<uint16_t>(host->ReadInt16(&cursor));
      // The decode uses double arithmetic, the generators' rule. These normals feed both
      // ComputeTangentFrames and the handedness test.
      DecodeCompressedNormal(pair, &(*normals)[size_t{v} * 3]);
    }
    return true;
  }
  // Clearing packed keeps pairs from an earlier mesh from being used. ProcessMesh drops to low
  // mode whenever *compressed is false, so packed is never indexed then.
  packed->clear();
  MediaObject* plain = host->FindChildObject(mesh, kTypeNormals, nullptr);
  if (plain == nullptr) return false;
  host->GetObjectData(plain, &cursor);
  RequireRecords(cursor, vertexCount, kNormalRecordSize);
  ResizeTable(normals, uint64_t{vertexCount} * 3, kTangentsFailed);
  // This reads 3 * V floats as x, y, z per vertex, in vertex order.
  for (double& value : *normals) value = host->ReadFloat(&cursor);
  return true;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double u[3], const double v[3], double out[3]) {
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
}

// (n x t) . s: positive for a right-handed frame.
double TripleProduct(const double n[3], const double t[3], const double s[3]) {
  double nt[3];
  Cross(n, t, nt);
  return Dot(nt, s);
}

// Any mode other than high or low, none included, gives the 24-byte TangentVectors record.
uint32_t RecordSize(int mode) {
  if (mode == kTangentModeHigh) return kHighTangentRecordSize;
  if (mode == kTangentModeLow) return kCompressedTangentRecordSize;
  return kTangentRecordSize;
}

const char* OutputType(int mode) {
  if (mode == kTangentModeHigh) return kTypeHighCompressedTangentVectors;
  if (mode == kTangentModeLow) return kTypeCompressedTangentVectors;
  return kTypeTangentVectors;
}

void EncodeTangentRecords(int mode, const std::vector<double>& normals, const std::vector<CompressedNormal>& packed,
                          const std::vector<double>& tangents, const std::vector<double>& bitangents,
                          std::vector<uint8_t>* out) {
  // V comes from the normals table, which LoadMeshNormals sized to three doubles per vertex.
  const size_t vertexCount = normals.size() / 3;
  // For example, V = 10 in low mode gives 160 bytes.
  ResizeTable(out, uint64_t{vertexCount} * RecordSize(mode), kTangentsFailed);
  uint8_t* record = out->data();
  for (size_t v = 0; v < vertexCount; ++v) {
    const double* n = &normals[v * 3];
    const double* t = &tangents[v * 3];
    const double* s = &bitangents[v * 3];
    if (mode == kTangentModeHigh) {
      // Bit 15 is set only for a negative triple product. A product of exactly 0 leaves it clear,
      // while the low form stores -1.0 for the same frame.
      StoreU16BE(record, EncodeHighTangent(packed[v], t, HighTangentNegative(TripleProduct(n, t, s))));
    } else {
      for (int k = 0; k < 3; ++k) StoreF32BE(record + kTangentTangentOffset + 4 * k, static_cast<float>(t[k]));
      if (mode == kTangentModeLow) {
        StoreF32BE(record + kCompressedTangentHandednessOffset, HandednessFromTripleProduct(TripleProduct(n, t, s)));
      } else {
        for (int k = 0; k < 3; ++k) StoreF32BE(record + kTangentBitangentOffset + 4 * k, static_cast<float>(s[k]));
      }
    }
    // This step must equal the record size used when sizing out, or the writes run past the table.
    record += RecordSize(mode);
  }
}

// Working tables of one run, reused from mesh to mesh and texture to texture.
struct TangentWork {
  MeshSection mesh;
  std::vector<double> normals;
  // This is empty unless the current mesh had CompressedNormals.
  std::vector<CompressedNormal> packed;
  std::vector<double> texCoords;
  std::vector<double> tangents;
  std::vector<double> bitangents;
  // This is rewritten for each texture before it is written out.
  std::vector<uint8_t> records;
};

void ProcessTexture(HostServices* host, const std::vector<float>& points, MediaObject* texture, int mode,
                    TangentWork* work) {
  // A texture without TextureCoordinates is skipped and gets no tangent object.
  MediaObject* coordinates = host->FindChildObject(texture, kTypeTextureCoordinates, nullptr);
  if (coordinates == nullptr) return;
  const uint32_t vertexCount = work->mesh.vertexCount;
  ReadCursor cursor;
  host->GetObjectData(coordinates, &cursor);
  // Each record holds 8 bytes, a float32 u and v per vertex.
  RequireRecords(cursor, vertexCount, 8);
  ResizeTable(&work->texCoords, uint64_t{vertexCount} * 2, kTangentsFailed);
  for (double& value : work->texCoords) value = host->ReadFloat(&cursor);
  // The mesh's normals are shared by all its textures, but tangents are recomputed for each
  // texture's coordinates.
  ComputeTangentFrames(points, work->mesh, work->texCoords, work->normals, &work->tangents, &work->bitangents);
  EncodeTangentRecords(mode, work->normals, work->packed, work->tangents, work->bitangents, &work->records);
  WriteVectorObject(host, texture, OutputType(mode), work->records, kTangentsFailed);
}

void ProcessMesh(HostServices* host, const std::vector<float>& points, MediaObject* meshObject, int runMode,
                 TangentWork* work) {
  // The point table holds three floats per point, so points.size() / 3 is the point count passed
  // in.
  ReadMeshSection(host, meshObject, points.size() / 3, kTangentsFailed, &work->mesh);
  bool compressedNormals = false;
  if (!LoadMeshNormals(host, meshObject, work->mesh.vertexCount, &work->normals, &work->packed,
                       &compressedNormals)) {
    // A mesh with neither normals form is fatal, and OmFail does not return.
    OmFail(OmError(kTangentsFailed));
  }
  int mode = runMode;
  // The high form needs the raw compressed pairs. The downgrade applies to this mesh only, and
  // runMode stays as given for the next mesh.
  if (mode == kTangentModeHigh && !compressedNormals) {
    std::printf("       Compressed normals not present, switching to low compression\n");
    mode = kTangentModeLow;
  }
  // Only direct children are walked, and a child with a null type is skipped.
  for (MediaObject* child = meshObject->children; child != nullptr; child = child->next) {
    if (child->type != nullptr && std::strcmp(child->type->text, kTypeTexture) == 0) {
      ProcessTexture(host, points, child, mode, work);
    }
  }
}

}  // namespace

void ComputeTangentFrames(const std::vector<float>& points, const MeshSection& mesh,
                          const std::vector<double>& texCoords, const std::vector<double>& normals,
                          std::vector<double>* tangents, std::vector<double>* bitangents) {
  ResizeTable(tangents, uint64_t{mesh.vertexCount} * 3, kTangentsFailed);
  ResizeTable(bitangents, uint64_t{mesh.vertexCount} * 3, kTangentsFailed);
  for (uint32_t tri = 0; tri < mesh.triangleCount; ++tri) {
    // corners holds three vertex indices per triangle, and vertexPoints maps each vertex to its
    // point in the shared table.
    const uint32_t* corner = &mesh.corners[size_t{tri} * 3];
    const float* pa = &points[size_t{mesh.vertexPoints[corner[0]]} * 3];
    const float* pb = &points[size_t{mesh.vertexPoints[corner[1]]} * 3];
    const float* pc = &points[size_t{mesh.vertexPoints[corner[2]]} * 3];
    const double* ta = &texCoords[size_t{corner[0]} * 2];
    const double* tb = &texCoords[size_t{corner[1]} * 2];
    const double* tc = &texCoords[size_t{corner[2]} * 2];
    const double du1 = tb[0] - ta[0];
    const double dv1 = tb[1] - ta[1];
    const double du2 = tc[0] - ta[0];
    const double dv2 = tc[1] - ta[1];
    // For example, ta (0,0), tb (1,0), tc (0,1) give du1 = 1, dv1 = 0, du2 = 0, dv2 = 1 and det =
    // 1, so tf = e1 and bf = e2.
    const double det = dv2 * du1 - dv1 * du2;
    if (det == 0.0) continue;  // collinear coordinates give no direction
    double e1[3];
    double e2[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = static_cast<double>(pb[k]) - pa[k];
      e2[k] = static_cast<double>(pc[k]) - pa[k];
    }
    double area[3];
    Cross(e1, e2, area);
    // The length of e1 x e2 is twice the triangle's area, so larger faces weigh more and a flat
    // triangle adds nothing.
    const double weight = std::sqrt(Dot(area, area));
    const double r = 1.0 / det;
    double tf[3];
    double bf[3];
    for (int k = 0; k < 3; ++k) {
      // This solves e1 = du1 T + dv1 B and e2 = du2 T + dv2 B for T and B.
      tf[k] = (e1[k] * dv2 - e2[k] * dv1) * r;
      bf[k] = (e2[k] * du1 - e1[k] * du2) * r;
    }
    // Normalizing before weighting makes the triangle's area, not its texture scale, set its
    // share.
    NormalizeOrDefault(tf);
    NormalizeOrDefault(bf);
    // All three corners receive the same weighted directions.
    for (int c = 0; c < 3; ++c) {
      double* tSum = &(*tangents)[size_t{corner[c]} * 3];
      double* sSum = &(*bitangents)[size_t{corner[c]} * 3];
      for (int k = 0; k < 3; ++k) {
        tSum[k] += tf[k] * weight;
        sSum[k] += bf[k] * weight;
      }
    }
  }
  // This is Gram-Schmidt per vertex. The tangent loses its normal component. The bitangent loses
  // its normal component and its component along the already normalized tangent. A vertex no
  // triangle touched goes to NormalizeOrDefault with zeros.
  for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
    const double* n = &normals[size_t{v} * 3];
    double* t = &(*tangents)[size_t{v} * 3];
    double* s = &(*bitangents)[size_t{v} * 3];
    const double tn = Dot(t, n);
    for (int k = 0; k < 3; ++k) t[k] -= tn * n[k];
    NormalizeOrDefault(t);
    const double sn = Dot(s, n);
    for (int k = 0; k < 3; ++k) s[k] -= sn * n[k];
    const double st = Dot(s, t);
    for (int k = 0; k < 3; ++k) s[k] -= st * t[k];
    NormalizeOrDefault(s);
  }
}

int32_t TangentVectorsCommand(HostServices* host, MediaProject* project, const Token* args) {
  std::printf("   --- Generate tangent vectors\n");
  TangentOptions options;
  ReadTangentOptions(host, args, &options);

  std::vector<float> points;
  // The point table is loaded once and shared by every mesh of the run.
  LoadPointTable(host, project, options.name, kTangentsFailed, &points);

  TangentWork work;
  for (MediaObject* object = project->resources; object != nullptr; object = object->next) {
    if (IsSelectedMesh(object, options.name)) ProcessMesh(host, points, object, options.mode, &work);
  }
  // This is reached only on success, since failures end through OmFail.
  return 0;
}
