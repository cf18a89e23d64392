// Writes a synthetic PSK model for the generator benchmark: P points (the
// first 65,536 form a 256 x 256 height field that the wedges use, the rest
// only carry weights), 4 weights each over 128 bones, 2 faces per point
// cycling over the grid's triangles, 8 materials.
// Usage: om_bench_generators_psk <output.psk> [points]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "psk_writer.h"

namespace {

constexpr uint32_t kGridSide = 256;
constexpr uint32_t kBones = 128;
constexpr uint32_t kMaterials = 8;

PskFile MakeModel(uint32_t pointCount) {
  PskFile file;
  file.points.reserve(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    const float x = static_cast<float>(i % kGridSide);
    const float y = static_cast<float>((i / kGridSide) % kGridSide);
    const float z = std::sin(x * 0.1f) * std::cos(y * 0.13f) * 4.0f + static_cast<float>(i / (kGridSide * kGridSide));
    file.points.push_back({x, y, z});
  }
  const uint32_t gridPoints = pointCount < kGridSide * kGridSide ? pointCount : kGridSide * kGridSide;
  for (uint32_t w = 0; w < gridPoints; ++w) {
    file.wedges.push_back({static_cast<uint16_t>(w), (w % kGridSide) / 255.0f, (w / kGridSide) / 255.0f,
                           static_cast<uint8_t>(w % kMaterials)});
  }
  // Two triangles per grid cell, repeated until there are two faces per point.
  const uint32_t rows = gridPoints / kGridSide;
  const uint64_t faceCount = uint64_t{pointCount} * 2;
  file.faces.reserve(faceCount);
  for (uint64_t f = 0; f < faceCount && rows > 1; ++f) {
    const uint64_t cell = (f / 2) % (uint64_t{kGridSide - 1} * (rows - 1));
    const uint32_t cx = static_cast<uint32_t>(cell % (kGridSide - 1));
    const uint32_t cy = static_cast<uint32_t>(cell / (kGridSide - 1));
    const uint16_t a = static_cast<uint16_t>(cy * kGridSide + cx);
    const uint16_t b = static_cast<uint16_t>(a + 1);
    const uint16_t c = static_cast<uint16_t>(a + kGridSide + 1);
    const uint16_t d = static_cast<uint16_t>(a + kGridSide);
    const uint8_t material = static_cast<uint8_t>((f / 2) % kMaterials);
    if (f % 2 == 0) {
      file.faces.push_back({{a, b, c}, material});
    } else {
      file.faces.push_back({{a, c, d}, material});
    }
  }
  for (uint32_t m = 0; m < kMaterials; ++m) file.materials.push_back("material" + std::to_string(m));
  for (uint32_t b = 0; b < kBones; ++b) {
    file.bones.push_back({"bone" + std::to_string(b), b == 0 ? 0 : static_cast<int32_t>(b - 1), {0, 0, 0, 1}, {0, 0, 1}});
  }
  file.weights.reserve(uint64_t{pointCount} * 4);
  for (uint32_t p = 0; p < pointCount; ++p) {
    for (uint32_t k = 0; k < 4; ++k) {
      file.weights.push_back({0.1f + 0.2f * k + (p % 7) * 0.001f, p, (p / 16 + k * 31) % kBones});
    }
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("Usage: om_bench_generators_psk <output.psk> [points]\n");
    return 1;
  }
  const long points = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000000;
  if (points < 1 || points > 100000000) {
    std::printf("points must be between 1 and 100000000\n");
    return 1;
  }
  if (!WritePskFile(argv[1], MakeModel(static_cast<uint32_t>(points)))) {
    std::printf("Could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
