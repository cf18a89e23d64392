// Option reading, point and mesh reading and record output shared by the
// normal and tangent generators.
#include "generator_input.h"

#include <cmath>
#include <cstdio>
#include "om_fatal.h"
#include "om_options.h"
#include "om_schema.h"

namespace {

// Reads `name : "text"` for the word "name" at word; returns the String token.
const Token* ReadNameOption(HostServices* host, const Token* first, const Token* word, GeneratorName* name) {
  const Token* value = om::sdk::ReadNameValue(first, word);
  name->text = value->text;
  name->entry = host->FindString(value->text);
  std::printf("       Name: %s\n", value->text);
  return value;
}

// Both generators refuse a compression word they do not know, naming the
// ones they take, before their own reader sees it.
void RefuseUnknownCompression(const Token* word) {
  const Token* value = word + 2;
  if (!om::sdk::IsColon(word + 1) || value->type != Word) return;
  for (const char* known : {"none", "low", "high"})
    if (om::sdk::IsOptionWord(value, known)) return;
  OmFail(OmError(OmText("[%i] Unknown compression setting", value->line),
                 OmText("compression takes none, low or high, not %s", value->text)));
}

}  // namespace

void ReadGeneratorOptions(HostServices* host, const Token* args, GeneratorName* name,
                          const CompressionReader& readCompression) {
  const Token* first = args;  // option errors stand behind an option word, never before args
  for (const Token* token = args; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "name")) {
      token = ReadNameOption(host, first, token, name);
    } else if (om::sdk::IsOptionWord(token, "compression")) {
      RefuseUnknownCompression(token);
      token = readCompression(first, token);
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
}

bool IsSelectedMesh(const MediaObject* object, const GeneratorName& name) {
  if (object->type == nullptr || std::strcmp(object->type->text, kTypeTriangleMesh) != 0) return false;
  return name.text == nullptr || object->owner == name.entry;
}

void RequireRecords(const ReadCursor& cursor, uint64_t count, uint64_t recordSize) {
  // count < 2^32 and recordSize is small, so the product cannot wrap in 64 bits.
  if (count * recordSize > cursor.remaining) OmFail(OmError("Read overflow"));
}

void LoadPointTable(HostServices* host, MediaProject* project, const GeneratorName& name,
                    const char* failMessage, std::vector<float>* points) {
  MediaObject* pointsObject = host->FindResource(project, kType3DPoints, name.entry);
  // A name that was never interned names no model; without this check the
  // lookup would take the project's first 3DPoints and no mesh would match.
  if (name.text != nullptr && name.entry == nullptr) OmFail(OmError("Points data not found"));
  if (pointsObject == nullptr) OmFail(OmError("Points data not found"));
  ReadCursor cursor;
  host->GetObjectData(pointsObject, &cursor);
  const uint32_t count = static_cast<uint32_t>(host->ReadInt32(&cursor));
  RequireRecords(cursor, count, 12);
  ResizeTable(points, uint64_t{count} * 3, failMessage);
  for (float& value : *points) value = host->ReadFloat(&cursor);
}

void ReadMeshSection(HostServices* host, const MediaObject* mesh, uint64_t pointCount,
                     const char* failMessage, MeshSection* section) {
  ReadCursor cursor;
  host->GetObjectData(mesh, &cursor);
  host->ReadOptionalStringRef(&cursor);  // points name: meshes pair with points by owner
  section->vertexCount = static_cast<uint32_t>(host->ReadInt32(&cursor));
  section->triangleCount = static_cast<uint32_t>(host->ReadInt32(&cursor));
  const uint64_t vertexCount = section->vertexCount;
  const uint64_t cornerCount = uint64_t{section->triangleCount} * 3;
  if (vertexCount * 4 + cornerCount * 4 > cursor.remaining) OmFail(OmError("Read overflow"));
  ResizeTable(&section->vertexPoints, vertexCount, failMessage);
  ResizeTable(&section->corners, cornerCount, failMessage);
  for (uint32_t& point : section->vertexPoints) {
    point = static_cast<uint32_t>(host->ReadInt32(&cursor));
    if (point >= pointCount) OmFail(OmError(failMessage));
  }
  for (uint32_t& corner : section->corners) {
    corner = static_cast<uint32_t>(host->ReadInt32(&cursor));
    if (corner >= vertexCount) OmFail(OmError(failMessage));
  }
}

void NormalizeOrDefault(double v[3]) {
  const double squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (squared == 0.0) {
    v[0] = 1.0;
    v[1] = 0.0;
    v[2] = 0.0;
    return;
  }
  const double length = std::sqrt(squared);
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
}

void WriteVectorObject(HostServices* host, MediaObject* parent, const char* type,
                       const std::vector<uint8_t>& records, const char* failMessage) {
  if (records.size() > UINT32_MAX) OmFail(OmError(failMessage));
  MediaObject* object = host->CreateChildObject(parent, host->InternString(type));
  if (!records.empty()) host->WriteBytes(&object->data, records.data(), static_cast<uint32_t>(records.size()));
}
