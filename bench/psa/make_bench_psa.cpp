// Writes a synthetic PSA file for the import benchmark:
//   om_bench_make_psa <output.psa> <bones> <animations> <frames>
// Bones form a chain; every third bone keeps its pose, the others turn
// smoothly and every fourth also moves, so the track flags see a realistic mix
// of constant and varying components.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actorx_writer.h"

using om::actorx::PsaFile;
using om::actorx::PsaFileAnimation;
using om::actorx::PsaFileKey;
using om::actorx::WritePsaFile;

namespace {

PsaFileKey BoneKey(int bone, int animation, int frame) {
  PsaFileKey key{{0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  if (bone % 3 == 0) return key;
  double phase = 0.01 * frame * (1 + animation % 5) + 0.1 * bone;
  double half = 0.2 * std::sin(phase);
  key.rotation[bone % 3] = static_cast<float>(std::sin(half));
  key.rotation[3] = static_cast<float>(std::cos(half));
  if (bone % 4 == 0) key.position[2] = 4.0f + static_cast<float>(std::cos(phase));
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::printf("Usage: om_bench_make_psa <output.psa> <bones> <animations> <frames>\n");
    return 1;
  }
  int bones = std::atoi(argv[2]), animations = std::atoi(argv[3]), frames = std::atoi(argv[4]);
  if (bones < 1 || animations < 1 || frames < 1) {
    std::printf("Counts must be at least 1\n");
    return 1;
  }
  PsaFile file;
  for (int b = 0; b < bones; ++b) file.bones.push_back("bone" + std::to_string(b));
  for (int a = 0; a < animations; ++a) {
    PsaFileAnimation animation{"anim" + std::to_string(a), 30.0f, frames, {}};
    animation.keys.reserve(static_cast<size_t>(frames) * bones);
    for (int f = 0; f < frames; ++f) {
      for (int b = 0; b < bones; ++b) animation.keys.push_back(BoneKey(b, a, f));
    }
    file.animations.push_back(std::move(animation));
  }
  if (!WritePsaFile(argv[1], file)) {
    std::printf("Could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
