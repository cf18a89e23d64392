// Vertex normal generation over the mesh sections of one model.
#include "normals_command.h"

#include <cstdio>
#include <cstring>
#include "om_fatal.h"
#include "om_options.h"
#include "om_schema.h"
#include "om_vector_schema.h"

namespace {

const char kNormalsFailed[] = "Normal generation failed";

struct NormalsOptions {
  GeneratorName name;
  bool compress = false;
};

void ReadNormalsOptions(HostServices* host, const Token* args, NormalsOptions* options) {
  ReadGeneratorOptions(host, args, &options->name, [options](const Token*, const Token* word) {
    options->compress = true;
    std::printf("       Compression enabled\n");
    // Normals have one compressed form: a ": none|low|high" written after the
    // word (as tangentvectors takes it) is passed over without a warning;
    // ReadGeneratorOptions has refused any other word there.
    const Token* value = word + 2;
    if (om::sdk::IsColon(word + 1) && (om::sdk::IsOptionWord(value, "none") || om::sdk::IsOptionWord(value, "low") ||
                                       om::sdk::IsOptionWord(value, "high"))) {
      return value;
    }
    return word;
  });
}

void EncodeNormalRecords(const std::vector<double>& normals, bool compress, std::vector<uint8_t>* out) {
  const size_t vertexCount = normals.size() / 3;
  ResizeTable(out, uint64_t{vertexCount} * (compress ? kCompressedNormalRecordSize : kNormalRecordSize),
              kNormalsFailed);
  uint8_t* record = out->data();
  for (size_t i = 0; i < vertexCount; ++i) {
    const double* n = &normals[i * 3];
    if (compress) {
      const CompressedNormal packed = EncodeCompressedNormal(n[0], n[1], n[2]);
      StoreU16BE(record + kCompressedNormalAzimuthOffset, packed.azimuth);
      StoreU16BE(record + kCompressedNormalInclinationOffset, packed.inclination);
      record += kCompressedNormalRecordSize;
    } else {
      StoreF32BE(record + kNormalXOffset, static_cast<float>(n[0]));
      StoreF32BE(record + kNormalYOffset, static_cast<float>(n[1]));
      StoreF32BE(record + kNormalZOffset, static_cast<float>(n[2]));
      record += kNormalRecordSize;
    }
  }
}

// True when the mesh has normals that an importer took from its source file.
// Importers mark such a child by giving it a name (children's names are not
// written to the container); normals this command made have none, so a
// second run still adds its own as before.
bool HasImportedNormals(const MediaObject* mesh) {
  for (const MediaObject* child = mesh->children; child != nullptr; child = child->next) {
    if (child->name && child->type && std::strcmp(child->type->text, kTypeNormals) == 0) return true;
  }
  return false;
}

}  // namespace

void ComputeVertexNormals(const std::vector<float>& points, const MeshSection& mesh,
                          std::vector<double>* normals) {
  ResizeTable(normals, uint64_t{mesh.vertexCount} * 3, kNormalsFailed);
  double* sums = normals->data();
  for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
    const uint32_t* corner = &mesh.corners[size_t{t} * 3];
    const float* pa = &points[size_t{mesh.vertexPoints[corner[0]]} * 3];
    const float* pb = &points[size_t{mesh.vertexPoints[corner[1]]} * 3];
    const float* pc = &points[size_t{mesh.vertexPoints[corner[2]]} * 3];
    double e1[3];
    double e2[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = static_cast<double>(pa[k]) - pb[k];
      e2[k] = static_cast<double>(pa[k]) - pc[k];
    }
    // F = E1 x E2; subtracting it adds (Pc - Pa) x (Pb - Pa), whose length is
    // twice the triangle's area, so larger faces weigh more.
    const double f[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    for (int c = 0; c < 3; ++c) {
      double* sum = &sums[size_t{corner[c]} * 3];
      sum[0] -= f[0];
      sum[1] -= f[1];
      sum[2] -= f[2];
    }
  }
  for (uint32_t v = 0; v < mesh.vertexCount; ++v) NormalizeOrDefault(&sums[size_t{v} * 3]);
}

int32_t NormalsCommand(HostServices* host, MediaProject* project, const Token* args) {
  std::printf("   --- Generate normals\n");
  NormalsOptions options;
  ReadNormalsOptions(host, args, &options);

  std::vector<float> points;
  LoadPointTable(host, project, options.name, kNormalsFailed, &points);
  const uint64_t pointCount = points.size() / 3;

  const char* outputType = options.compress ? kTypeCompressedNormals : kTypeNormals;
  MeshSection mesh;
  std::vector<double> normals;
  std::vector<uint8_t> records;
  uint32_t meshesWithNormals = 0;
  for (MediaObject* object = project->resources; object != nullptr; object = object->next) {
    if (!IsSelectedMesh(object, options.name)) continue;
    if (HasImportedNormals(object)) {  // the file's normals stay
      ++meshesWithNormals;
      continue;
    }
    ReadMeshSection(host, object, pointCount, kNormalsFailed, &mesh);
    ComputeVertexNormals(points, mesh, &normals);
    EncodeNormalRecords(normals, options.compress, &records);
    WriteVectorObject(host, object, outputType, records, kNormalsFailed);
  }
  if (meshesWithNormals != 0) {
    std::printf("[%i] Warning: %u mesh%s already had normals from the imported file; left as they were\n", args->line, meshesWithNormals,
                meshesWithNormals == 1 ? "" : "es");
  }
  return 0;
}
