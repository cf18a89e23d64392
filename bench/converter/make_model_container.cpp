// Writes a synthetic skinned model container for the converter benchmark:
//   om_bench_make_model_container <file> <points> <bones> <frames>
// A chain of bones along z, a grid of points along the chain with four
// weights each (every point its own blend), one mesh over all points with
// normals and texture coordinates, and one animation in which every bone
// turns a little each frame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model_spec.h"

using namespace ORVA::testing;

namespace {

ModelSpec SyntheticModel(uint32_t points, uint32_t bones, uint32_t frames) {
  ModelSpec model;
  model.modelName = "bench";
  for (uint32_t b = 0; b < bones; ++b)
    model.bones.push_back({"bone" + std::to_string(b), b, {0.0f, 0.0f, b ? 1.0f : 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
  for (uint32_t b = 0; b < bones; ++b) model.bindings.push_back("bone" + std::to_string(b));
  MeshSpec mesh;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> coordinates;
  for (uint32_t p = 0; p < points; ++p) {
    const float height = static_cast<float>(p) * bones / points;
    const float angle = static_cast<float>(p % 64) * 0.0981748f;
    model.points.push_back({std::cos(angle), std::sin(angle), height});
    const uint32_t bone = static_cast<uint32_t>(height) % bones;
    std::vector<std::pair<uint32_t, float>> blend;
    for (uint32_t w = 0; w < 4; ++w) blend.push_back({(bone + w) % bones, 0.1f + 0.2f * w + 1e-6f * (p % 7)});
    model.blends.push_back(blend);
    model.pointBlends.push_back(p);
    mesh.points.push_back(p);
    normals.push_back({std::cos(angle), std::sin(angle), 0.0f});
    coordinates.push_back({angle, height});
  }
  for (uint32_t p = 0; p + 65 < points; p += 2) mesh.triangles.push_back({p, p + 1, p + 64});
  mesh.normals = normals;
  mesh.textures.push_back(TextureSpec{"bench_skin", coordinates, {}});
  model.meshes.push_back(mesh);

  AnimationSpec animation{"bend", frames, 30.0f, {}};
  for (uint32_t b = 0; b < bones; ++b) {
    std::vector<float> values;
    for (uint32_t k = 0; k < frames; ++k) {
      const float half = 0.002f * static_cast<float>(k % 200);
      values.push_back(std::sin(half));  // rotation x
      values.push_back(std::cos(half));  // rotation w
    }
    // Position constant, rotation y and z constant: x and w stored as Float32.
    animation.tracks.push_back(TrackSpec{"bone" + std::to_string(b), {0.0f, 0.0f, b ? 1.0f : 0.0f},
                                         {0.0f, 0.0f, 0.0f, 1.0f}, 0x07 | 0x10 | 0x20, FloatValues(values)});
  }
  model.animations.push_back(animation);
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::printf("Usage: om_bench_make_model_container <file> <points> <bones> <frames>\n");
    return 1;
  }
  const Bytes container = BuildContainer(SyntheticModel(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)),
                                                        static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                                                        static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10))));
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(container.data(), 1, container.size(), file) != container.size() || std::fclose(file) != 0) {
    std::printf("Could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
