// Builds a project from arbitrary bytes and runs both generators on it.
//
// Input: one options byte, then records [kind][length][length bytes]:
//   bit 7 of kind set: the object is owned by the model "m"
//   kind & 7 = 0: 3DPoints resource, data = the bytes
//              1: TriangleMesh resource, data = the bytes (arbitrary counts)
//              2: TriangleMesh resource, well-formed: V, T from the first
//                 two bytes, indices from the rest reduced into range
//              3: Normals child of the last mesh, data = the bytes
//              4: CompressedNormals child of the last mesh
//              5: Texture child of the last mesh
//              6: TextureCoordinates child of the last texture
// Options byte: bit 0 name "m" on both lines, bit 1 compressed normals,
// bits 2-3 tangent mode (3: bare "compression"), bit 4 skip normals.
#include <cstdint>
#include <cstdio>
#include <vector>
#include "compiler_session.h"
#include "host_services.h"
#include "normals_command.h"
#include "om_fatal.h"
#include "om_schema.h"
#include "project_model.h"
#include "tangent_command.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Has(size_t n) const { return size - at >= n; }
  uint8_t Byte() { return Has(1) ? data[at++] : 0; }
};

void WriteWellFormedMesh(HostServices* host, MediaObject* mesh, const uint8_t* bytes, size_t size) {
  const uint32_t vertexCount = size > 0 ? bytes[0] % 32 : 0;
  const uint32_t triangleCount = size > 1 ? bytes[1] % 32 : 0;
  host->WriteOptionalStringRef(&mesh->data, mesh->owner);
  host->WriteInt32(&mesh->data, static_cast<int32_t>(vertexCount));
  host->WriteInt32(&mesh->data, static_cast<int32_t>(triangleCount));
  size_t next = 2;
  for (uint32_t v = 0; v < vertexCount; ++v) host->WriteInt32(&mesh->data, next < size ? bytes[next++] % 8 : 0);
  for (uint32_t c = 0; c < triangleCount * 3; ++c) {
    const uint32_t index = next < size ? bytes[next++] : 0;
    host->WriteInt32(&mesh->data, static_cast<int32_t>(vertexCount == 0 ? index : index % vertexCount));
  }
}

void BuildProject(HostServices* host, Input* in) {
  MediaObject* mesh = nullptr;
  MediaObject* texture = nullptr;
  while (in->Has(3)) {
    const uint8_t kind = in->Byte();
    size_t length = in->Byte();
    length |= size_t{in->Byte()} << 8;
    if (!in->Has(length)) length = in->size - in->at;
    const uint8_t* bytes = in->data + in->at;
    in->at += length;
    StringEntry* owner = (kind & 0x80) ? host->InternString("m") : nullptr;
    MediaObject* object = nullptr;
    switch (kind & 7) {
      case 0:
        object = host->CreateResource(host->InternString(kType3DPoints));
        object->name = owner;
        break;
      case 1:
      case 2:
        object = mesh = host->CreateResource(host->InternString(kTypeTriangleMesh));
        texture = nullptr;
        break;
      case 3:
      case 4:
        if (mesh == nullptr) continue;
        object = host->CreateChildObject(mesh, host->InternString((kind & 7) == 3 ? kTypeNormals : kTypeCompressedNormals));
        break;
      case 5:
        if (mesh == nullptr) continue;
        object = texture = host->CreateChildObject(mesh, host->InternString(kTypeTexture));
        break;
      case 6:
        if (texture == nullptr) continue;
        object = host->CreateChildObject(texture, host->InternString(kTypeTextureCoordinates));
        break;
      default:
        continue;
    }
    object->owner = owner;
    if ((kind & 7) == 2) {
      WriteWellFormedMesh(host, object, bytes, length);
    } else if (length > 0) {
      host->WriteBytes(&object->data, bytes, static_cast<uint32_t>(length));
    }
  }
}

std::vector<Token> CommandLine(uint8_t options, bool tangents) {
  static char name[] = "name", colon[] = ":", model[] = "m", compression[] = "compression";
  static char none[] = "none", low[] = "low", high[] = "high", empty[] = "";
  std::vector<Token> line;
  if (options & 1) {
    line.push_back({Word, 1, 0, 0, name});
    line.push_back({Punctuation, 1, 0, 0, colon});
    line.push_back({String, 1, 0, 0, model});
  }
  const int mode = (options >> 2) & 3;
  if (!tangents && (options & 2)) line.push_back({Word, 1, 0, 0, compression});
  if (tangents) {
    if (mode == 3) {
      line.push_back({Word, 1, 0, 0, compression});
    } else {
      char* values[] = {none, low, high};
      line.push_back({Word, 1, 0, 0, compression});
      line.push_back({Punctuation, 1, 0, 0, colon});
      line.push_back({Word, 1, 0, 0, values[mode]});
    }
  }
  line.push_back({End, 0, 0, 0, empty});
  return line;
}

void RunCatchingExit(OMCommandFunction command, HostServices* host, MediaProject* project,
                     const std::vector<Token>& line) {
  try {
    command(host, project, line.data());
  } catch (const OmExitRequest&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;  // messages are not checked here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  Input in{data, size};
  const uint8_t options = in.Byte();
  HostServices* host = HostServiceTable();
  MediaProject* project = StartProject();
  try {
    BuildProject(host, &in);
  } catch (const OmExitRequest&) {
  }
  if (!(options & 0x10)) RunCatchingExit(NormalsCommand, host, project, CommandLine(options, false));
  RunCatchingExit(TangentVectorsCommand, host, project, CommandLine(options, true));
  ReleaseAllProjects();
  return 0;
}
