// Test fixture for the generators: an in-process project built through the
// host services, hand-made points, meshes, textures and vector objects, a
// token line for the command, and a runner that catches the fatal exit and
// the printed output.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "compiler_session.h"
#include "host_services.h"
#include "om_fatal.h"
#include "om_host.h"
#include "project_model.h"

struct TokenSpec {
  int32_t type;
  const char* text;
  int32_t line;
};

// Result of running a command: exitStatus is -1 when it returned normally.
struct CommandRun {
  int exitStatus = -1;
  std::string output;
};

class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a 3DPoints resource (name = owner = model, null for none) with
  // three floats per point.
  MediaObject* AddPoints(const char* model, const std::vector<float>& xyz);
  // Adds a TriangleMesh owned by model with the given vertex point indices and
  // corners (three per triangle). The counts may be overridden to forge a mesh.
  MediaObject* AddMesh(const char* model, const std::vector<int32_t>& vertexPoints,
                       const std::vector<int32_t>& corners);
  MediaObject* AddMeshWithCounts(const char* model, int32_t vertexCount, int32_t triangleCount,
                                 const std::vector<int32_t>& values);
  // Adds a Texture under the mesh, with TextureCoordinates when uv is given.
  MediaObject* AddTexture(MediaObject* mesh, const std::vector<float>* uv);
  // Adds a child of the given type holding big-endian floats or 16-bit values.
  MediaObject* AddFloatChild(MediaObject* parent, const char* type, const std::vector<float>& values);
  MediaObject* AddU16Child(MediaObject* parent, const char* type, const std::vector<uint16_t>& values);

  // Runs a command function on a token line (End appended).
  CommandRun Run(OMCommandFunction command, const std::vector<TokenSpec>& tokens);

  // The children of parent with the given type, in order.
  std::vector<MediaObject*> Children(MediaObject* parent, const char* type);
  // The bytes of an object's data.
  static std::vector<uint8_t> DataOf(const MediaObject* object);

  const OmExitHandlerScope throwing_{OmThrowingExitHandler};  // fatal exits unwind
  ScopedSession session_;                                     // the project model the commands fill
  HostServices* host_ = nullptr;
  MediaProject* project_ = nullptr;
};

// Big-endian bytes of floats and 16-bit values, for whole-record expectations.
std::vector<uint8_t> FloatBytes(const std::vector<float>& values);
std::vector<uint8_t> U16Bytes(const std::vector<uint16_t>& values);
