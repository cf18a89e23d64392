// Project building and command running for the generator tests.
#include "generator_fixture.h"

#include <cstring>
#include "om_fatal.h"
#include "om_schema.h"

namespace {

// Lets a null model name stand for "no owner", so tests can build objects whose owner and name
// stay null.
StringEntry* InternOrNull(HostServices* host, const char* text) {
  return text == nullptr ? nullptr : host->InternString(text);
}

}  // namespace

// Writes each float's IEEE bit pattern most significant byte first, the order the command stores
// its records in; 1.0f (bits 0x3F800000) becomes 3F 80 00 00.
std::vector<uint8_t> FloatBytes(const std::vector<float>& values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
  }
  return out;
}

// High byte then low byte, so 65535 gives FF FF and 16384 gives 40 00.
std::vector<uint8_t> U16Bytes(const std::vector<uint16_t>& values) {
  std::vector<uint8_t> out;
  for (uint16_t v : values) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

// Every test starts from a fresh current project; TearDown frees all of it, so object pointers
// from one test must not be used in the next.
void GeneratorTest::SetUp() {
  host_ = HostServiceTable();
  project_ = StartProject();
}

void GeneratorTest::TearDown() {
  ReleaseAllProjects();
}

// Data is a point count followed by the floats; the count is xyz.size() / 3, so floats past a
// multiple of three are written but not counted. Name and owner share one interned entry.
MediaObject* GeneratorTest::AddPoints(const char* model, const std::vector<float>& xyz) {
  MediaObject* points = host_->CreateResource(host_->InternString(kType3DPoints));
  points->name = points->owner = InternOrNull(host_, model);
  host_->WriteInt32(&points->data, static_cast<int32_t>(xyz.size() / 3));
  for (float v : xyz) host_->WriteFloat(&points->data, v);
  return points;
}

// Lays out the optional owner reference, the two counts and then the raw values with no check, so
// a test can make counts disagree with the data that follows.
MediaObject* GeneratorTest::AddMeshWithCounts(const char* model, int32_t vertexCount, int32_t triangleCount,
                                              const std::vector<int32_t>& values) {
  MediaObject* mesh = host_->CreateResource(host_->InternString(kTypeTriangleMesh));
  mesh->owner = InternOrNull(host_, model);
  host_->WriteOptionalStringRef(&mesh->data, mesh->owner);
  host_->WriteInt32(&mesh->data, vertexCount);
  host_->WriteInt32(&mesh->data, triangleCount);
  for (int32_t v : values) host_->WriteInt32(&mesh->data, v);
  return mesh;
}

MediaObject* GeneratorTest::AddMesh(const char* model, const std::vector<int32_t>& vertexPoints,
                                    const std::vector<int32_t>& corners) {
  // Vertex point indices come first, then the corners; the triangle count is corners.size() / 3,
  // dropping any leftover corner.
  std::vector<int32_t> values = vertexPoints;
  values.insert(values.end(), corners.begin(), corners.end());
  return AddMeshWithCounts(model, static_cast<int32_t>(vertexPoints.size()),
                           static_cast<int32_t>(corners.size() / 3), values);
}

MediaObject* GeneratorTest::AddTexture(MediaObject* mesh, const std::vector<float>* uv) {
  MediaObject* texture = host_->CreateChildObject(mesh, host_->InternString(kTypeTexture));
  // Every texture's data begins with a reference to the interned string "material".
  host_->WriteOptionalStringRef(&texture->data, host_->InternString("material"));
  if (uv != nullptr) AddFloatChild(texture, kTypeTextureCoordinates, *uv);
  return texture;
}

MediaObject* GeneratorTest::AddFloatChild(MediaObject* parent, const char* type, const std::vector<float>& values) {
  MediaObject* child = host_->CreateChildObject(parent, host_->InternString(type));
  for (float v : values) host_->WriteFloat(&child->data, v);
  return child;
}

MediaObject* GeneratorTest::AddU16Child(MediaObject* parent, const char* type, const std::vector<uint16_t>& values) {
  MediaObject* child = host_->CreateChildObject(parent, host_->InternString(type));
  for (uint16_t v : values) host_->WriteUInt16(&child->data, v);
  return child;
}

CommandRun GeneratorTest::Run(OMCommandFunction command, const std::vector<TokenSpec>& tokens) {
  // The reserve keeps the strings from moving while being added, so the char pointers taken from
  // them below stay valid for the whole command call.
  std::vector<std::string> texts;
  texts.reserve(tokens.size());
  for (const TokenSpec& spec : tokens) texts.emplace_back(spec.text);
  // One slot more than the specs, for the End token that closes the line.
  std::vector<Token> line(tokens.size() + 1);
  for (size_t i = 0; i < tokens.size(); ++i) {
    line[i] = Token{tokens[i].type, tokens[i].line, 0, 0, &texts[i][0]};
  }
  // Static so End's text outlives this call; non-const because Token takes a writable char
  // pointer.
  static char empty[] = "";
  line.back() = Token{End, 0, 0, 0, empty};

  CommandRun run;
  ::testing::internal::CaptureStdout();
  // A fatal exit unwinds as OmExitRequest and its status is kept; a normal return leaves
  // exitStatus at -1 and must return 0. Output is captured on both paths.
  try {
    EXPECT_EQ(0, command(host_, project_, line.data()));
  } catch (const OmExitRequest& exit) {
    run.exitStatus = exit.status;
  }
  run.output = ::testing::internal::GetCapturedStdout();
  return run;
}

std::vector<MediaObject*> GeneratorTest::Children(MediaObject* parent, const char* type) {
  std::vector<MediaObject*> found;
  for (MediaObject* child = parent->children; child != nullptr; child = child->next) {
    // Matches by type text, not by entry pointer.
    if (std::strcmp(child->type->text, type) == 0) found.push_back(child);
  }
  return found;
}

std::vector<uint8_t> GeneratorTest::DataOf(const MediaObject* object) {
  // A copy of the bytes; an object with no data gives an empty vector.
  return std::vector<uint8_t>(object->data.bytes, object->data.bytes + object->data.size);
}
