#include "gltf_pipeline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dpm_reader.h"
#include "files.h"

std::string GltfPluginPath() { return std::string(OM_BIN_DIR) + "/plugins/om_importgltf.so"; }

bool GltfPluginBuilt() { return FileExists(GltfPluginPath()); }

ProcessResult Compile(const std::string& dir, const std::string& commands) {
  WriteFileText(dir + "/model.oms", "project \"model.omdl\"\n" + commands + "finish\n");
  return RunProgram({BuiltProgram("omedia"), "model.oms"}, dir);
}

::testing::AssertionResult CompileAndConvert(const std::string& dir, const std::string& commands,
                                             om::dpm::Model* model, std::string* omediaOutput) {
  const ProcessResult compiled = Compile(dir, commands);
  if (omediaOutput) *omediaOutput = compiled.output;
  if (compiled.status != 0) return ::testing::AssertionFailure() << "omedia failed:\n" << compiled.output;
  const ProcessResult converted = RunProgram({BuiltProgram("omrf2dpm"), "model.omdl", "model.dpm"}, dir);
  if (converted.status != 0) return ::testing::AssertionFailure() << "omrf2dpm failed:\n" << converted.output;
  Bytes bytes;
  if (!ReadFileBytes(dir + "/model.dpm", &bytes)) return ::testing::AssertionFailure() << "no model.dpm";
  om::dpm::ReadError error;
  if (!om::dpm::ReadModel(bytes.data(), bytes.size(), model, &error))
    return ::testing::AssertionFailure() << "model.dpm: " << error.Message();
  return ::testing::AssertionSuccess();
}

namespace {

Pose Rows(double r00, double r01, double r02, double r10, double r11, double r12, double r20, double r21,
          double r22, double x, double y, double z) {
  return Pose{{{r00, r01, r02, x}, {r10, r11, r12, y}, {r20, r21, r22, z}}};
}

}  // namespace

Pose RotationZ(double angle, double x, double y, double z) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Rows(c, -s, 0, s, c, 0, 0, 0, 1, x, y, z);
}

Pose RotationX(double angle, double x, double y, double z) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Rows(1, 0, 0, 0, c, -s, 0, s, c, x, y, z);
}

void ExpectPose(const om::dpm::BonePose& actual, const Pose& expected, double tolerance) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "row " << r << " column " << c;
    }
  }
}

int VertexByUv(const om::dpm::Mesh& mesh, float u, float v) {
  int found = -1;
  for (uint32_t i = 0; i < mesh.VertexCount(); ++i) {
    if (mesh.textureCoordinates[2 * i] == u && mesh.textureCoordinates[2 * i + 1] == v) {
      if (found >= 0) return -1;
      found = static_cast<int>(i);
    }
  }
  return found;
}

void ExpectInfluences(const om::dpm::Mesh& mesh, int vertex, const std::vector<ExpectedInfluence>& expected,
                      double tolerance) {
  ASSERT_GE(vertex, 0);
  const uint32_t first = mesh.firstInfluence[static_cast<size_t>(vertex)];
  const uint32_t end = mesh.firstInfluence[static_cast<size_t>(vertex) + 1];
  ASSERT_EQ(end - first, expected.size()) << "influences of vertex " << vertex;
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("vertex " + std::to_string(vertex) + " influence " + std::to_string(k));
    const om::dpm::Influence& actual = mesh.influences[first + k];
    EXPECT_EQ(actual.bone, expected[k].bone);
    EXPECT_NEAR(actual.weight, expected[k].weight, tolerance);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(actual.origin[a], expected[k].origin[a], tolerance) << "origin " << a;
      EXPECT_NEAR(actual.normal[a], expected[k].normal[a], tolerance) << "normal " << a;
    }
  }
}

std::vector<std::array<uint32_t, 3>> CanonicalTriangles(const std::vector<std::array<uint32_t, 3>>& triangles) {
  std::vector<std::array<uint32_t, 3>> out;
  for (const auto& t : triangles) {
    const size_t low = static_cast<size_t>(std::min_element(t.begin(), t.end()) - t.begin());
    out.push_back({t[low], t[(low + 1) % 3], t[(low + 2) % 3]});
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::array<uint32_t, 3>> TrianglesOf(const om::dpm::Mesh& mesh) {
  std::vector<std::array<uint32_t, 3>> triangles;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    triangles.push_back({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
  return triangles;
}

void ExpectSameModel(const om::dpm::Model& a, const om::dpm::Model& b, double tolerance) {
  ASSERT_EQ(a.bones.size(), b.bones.size());
  for (size_t i = 0; i < a.bones.size(); ++i) {
    EXPECT_EQ(a.bones[i].name, b.bones[i].name) << "bone " << i;
    EXPECT_EQ(a.bones[i].parent, b.bones[i].parent) << "bone " << i;
  }
  ASSERT_EQ(a.meshes.size(), b.meshes.size());
  for (size_t m = 0; m < a.meshes.size(); ++m) {
    SCOPED_TRACE("mesh " + std::to_string(m));
    const om::dpm::Mesh& x = a.meshes[m];
    const om::dpm::Mesh& y = b.meshes[m];
    EXPECT_EQ(x.entry.shader, y.entry.shader);
    EXPECT_EQ(x.firstInfluence, y.firstInfluence);
    EXPECT_EQ(x.indices, y.indices);
    ASSERT_EQ(x.textureCoordinates.size(), y.textureCoordinates.size());
    for (size_t i = 0; i < x.textureCoordinates.size(); ++i)
      EXPECT_NEAR(x.textureCoordinates[i], y.textureCoordinates[i], tolerance) << "coordinate " << i;
    ASSERT_EQ(x.influences.size(), y.influences.size());
    for (size_t i = 0; i < x.influences.size(); ++i) {
      EXPECT_EQ(x.influences[i].bone, y.influences[i].bone) << "influence " << i;
      EXPECT_NEAR(x.influences[i].weight, y.influences[i].weight, tolerance) << "influence " << i;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(x.influences[i].origin[c], y.influences[i].origin[c], tolerance) << "influence " << i;
        EXPECT_NEAR(x.influences[i].normal[c], y.influences[i].normal[c], tolerance) << "influence " << i;
      }
    }
  }
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t f = 0; f < a.frames.size(); ++f) {
    EXPECT_EQ(a.frames[f].entry.name, b.frames[f].entry.name);
    ASSERT_EQ(a.frames[f].poses.size(), b.frames[f].poses.size());
    for (size_t p = 0; p < a.frames[f].poses.size(); ++p) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
          EXPECT_NEAR(a.frames[f].poses[p].m[r][c], b.frames[f].poses[p].m[r][c], tolerance)
              << "frame " << f << " bone " << p << " row " << r << " column " << c;
        }
      }
    }
  }
}
