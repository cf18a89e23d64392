// Writes a synthetic PSK file for the import benchmark:
//   om_make_bench_psk <output.psk> <point count> [classic | extended]
// Every point has four weights on distinct bones out of 128, quantized so that
// both shared and distinct weight lists occur; two faces per point spread over
// eight materials; wedges are limited to what 16-bit indices can address. The
// extended layout writes the same model with 32-bit wedge fields and FACE3200,
// so the two files differ only in layout.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actorx_writer.h"

using om::actorx::PskFile;
using om::actorx::PskFaceLayout;
using om::actorx::PskFileFace;
using om::actorx::PskWedgeLayout;
using om::actorx::WritePskFile;

namespace {

const uint32_t kBones = 128;
const uint32_t kMaterials = 8;
const uint32_t kWeightsPerPoint = 4;
const uint32_t kFacesPerPoint = 2;
const uint32_t kMaxWedges = 65536;

// A fixed linear congruential sequence, so every run writes the same file.
struct Sequence {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  float Unit() { return static_cast<float>(Next() % 1000000) / 1000000.0f; }
};

PskFile BenchModel(uint32_t pointCount) {
  Sequence random;
  PskFile file;
  file.points.reserve(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    file.points.push_back({random.Unit() * 100, random.Unit() * 100, random.Unit() * 100});
  }
  uint32_t wedgeCount = pointCount < kMaxWedges ? pointCount : kMaxWedges;
  for (uint32_t w = 0; w < wedgeCount; ++w) {
    file.wedges.push_back({static_cast<uint16_t>(w), random.Unit(), random.Unit(),
                           static_cast<uint8_t>(w % kMaterials)});
  }
  file.faces.reserve(static_cast<size_t>(pointCount) * kFacesPerPoint);
  for (uint64_t f = 0; f < static_cast<uint64_t>(pointCount) * kFacesPerPoint; ++f) {
    PskFileFace face;
    for (uint32_t& corner : face.wedge) corner = static_cast<uint32_t>(random.Next() % wedgeCount);
    face.material = static_cast<uint8_t>(random.Next() % kMaterials);
    file.faces.push_back(face);
  }
  for (uint32_t m = 0; m < kMaterials; ++m) file.materials.push_back("material_" + std::to_string(m));
  for (uint32_t b = 0; b < kBones; ++b) {
    int32_t parent = b == 0 ? -1 : static_cast<int32_t>(random.Next() % b);
    file.bones.push_back({"bone_" + std::to_string(b), parent, {0, 0, 0, 1}, {random.Unit(), 0, 0}});
  }
  file.weights.reserve(static_cast<size_t>(pointCount) * kWeightsPerPoint);
  for (uint32_t i = 0; i < pointCount; ++i) {
    uint32_t firstBone = random.Next() % kBones;
    uint32_t step = 1 + random.Next() % (kBones / kWeightsPerPoint - 1);
    for (uint32_t k = 0; k < kWeightsPerPoint; ++k) {
      float weight = static_cast<float>(1 + random.Next() % 256) / 1024.0f;
      file.weights.push_back({weight, i, (firstBone + k * step) % kBones});
    }
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string layout = argc == 4 ? argv[3] : "classic";
  if ((argc != 3 && argc != 4) || (layout != "classic" && layout != "extended")) {
    std::printf("Usage: om_make_bench_psk <output.psk> <point count> [classic | extended]\n");
    return 1;
  }
  long points = std::strtol(argv[2], nullptr, 10);
  if (points <= 0 || points > 50000000) {
    std::printf("Point count out of range: %s\n", argv[2]);
    return 1;
  }
  PskFile file = BenchModel(static_cast<uint32_t>(points));
  if (layout == "extended") {
    file.wedgeLayout = PskWedgeLayout::kExtended;
    file.faceLayout = PskFaceLayout::kWide;
  }
  if (!WritePskFile(argv[1], file)) {
    std::printf("Could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
