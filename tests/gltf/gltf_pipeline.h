// Runs a glTF model through the pipeline for the tests: a project script with
// an importgltf line through omedia, the container through omrf2dpm, the DPM
// read back with formats/dpm's reader; and the checks on what came out
// (bone poses, a vertex's influences) against values worked out by hand.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dpm_model.h"
#include "process.h"

// The plug-in under test; the tests skip while it is not built.
std::string GltfPluginPath();
bool GltfPluginBuilt();
#define SKIP_WITHOUT_GLTF_PLUGIN()                                                                \
  do {                                                                                           \
    if (!GltfPluginBuilt()) {                                                                    \
      GTEST_SKIP() << "the importgltf plug-in is not built (" << GltfPluginPath() << " does not exist)"; \
    }                                                                                            \
  } while (0)

// Writes model.oms (project "model.omdl", the given command lines, finish)
// into dir, runs omedia there, converts model.omdl to model.dpm and reads it.
// Fails, with both programs' output, when a step does not succeed.
::testing::AssertionResult CompileAndConvert(const std::string& dir, const std::string& commands,
                                             om::dpm::Model* model, std::string* omediaOutput = nullptr);

// Runs omedia on model.oms with these command lines and answers the result.
ProcessResult Compile(const std::string& dir, const std::string& commands);

// A 3x4 pose (rotation rows with the translation in column 3).
struct Pose {
  double m[3][4];
};
// Rotation by `angle` radians about the axis, then the translation.
Pose RotationZ(double angle, double x, double y, double z);
Pose RotationX(double angle, double x, double y, double z);
inline Pose TranslationPose(double x, double y, double z) { return RotationZ(0.0, x, y, z); }

void ExpectPose(const om::dpm::BonePose& actual, const Pose& expected, double tolerance);

// The vertex of mesh 0 with these texture coordinates (-1 when none or several).
int VertexByUv(const om::dpm::Mesh& mesh, float u, float v);

struct ExpectedInfluence {
  uint32_t bone;
  double weight;
  double origin[3];  // already times the weight
  double normal[3];  // already times the weight
};
// The vertex's influences, in stored order, against the expected ones.
void ExpectInfluences(const om::dpm::Mesh& mesh, int vertex, const std::vector<ExpectedInfluence>& expected,
                      double tolerance);

// Triangles as stored, each turned so that its smallest index comes first
// (the winding kept), sorted.
std::vector<std::array<uint32_t, 3>> CanonicalTriangles(const std::vector<std::array<uint32_t, 3>>& triangles);
std::vector<std::array<uint32_t, 3>> TrianglesOf(const om::dpm::Mesh& mesh);

// The .dpm's bytes compared as models: same counts, names, parents, indices;
// every float within `tolerance` (absolute).
void ExpectSameModel(const om::dpm::Model& a, const om::dpm::Model& b, double tolerance);
