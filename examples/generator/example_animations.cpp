/*
 * Builds the example animations frame by frame: each frame starts from every bone's bind pose,
 * overrides a few bones, and is appended whole, so keys run frame by frame and bone by bone within
 * a frame. The model needs at least three bones in root, spine, head order.
 */
#include "example_animations.h"

#include <cmath>

using om::actorx::PsaFile;
using om::actorx::PsaFileAnimation;
using om::actorx::PsaFileKey;
using om::actorx::PskFile;
using om::actorx::PskFileBone;

namespace {

const double kPi = 3.14159265358979323846;

// Bone order of the example skeleton.
enum AnimatedBone : size_t { kRoot = 0, kSpine = 1, kHead = 2 };

// Every bone at its bind pose, for one frame.
std::vector<PsaFileKey> BindFrame(const PskFile& model) {
  std::vector<PsaFileKey> frame;
  for (const PskFileBone& bone : model.bones) {
    PsaFileKey key;
    for (int i = 0; i < 3; ++i) key.position[i] = bone.position[i];
    for (int i = 0; i < 4; ++i) key.rotation[i] = bone.rotation[i];
    frame.push_back(key);
  }
  return frame;
}

// A rotation of `angle` radians about the x (axis 0), y (1) or z (2) axis.
void SetAxisRotation(PsaFileKey* key, int axis, double angle) {
  // Replaces the rotation rather than composing with the bind one: 0.5 radians about x gives about
  // (0.247, 0, 0, 0.969).
  for (int i = 0; i < 3; ++i) key->rotation[i] = 0.0f;
  key->rotation[axis] = static_cast<float>(std::sin(angle / 2));
  key->rotation[3] = static_cast<float>(std::cos(angle / 2));
}

PsaFileAnimation Sway(const PskFile& model) {
  PsaFileAnimation sway{"sway", 8.0f, 8, {}};
  for (int f = 0; f < sway.frameCount; ++f) {
    std::vector<PsaFileKey> frame = BindFrame(model);
    // One sine period over the 8 frames, reaching 0.25 radians at frame 2 and -0.25 at frame 6;
    // the head takes the opposite angle.
    double angle = 0.25 * std::sin(2 * kPi * f / sway.frameCount);
    SetAxisRotation(&frame[kSpine], 0, angle);
    SetAxisRotation(&frame[kHead], 0, -angle);
    sway.keys.insert(sway.keys.end(), frame.begin(), frame.end());
  }
  return sway;
}

PsaFileAnimation Nod(const PskFile& model) {
  PsaFileAnimation nod{"nod", 10.0f, 5, {}};
  for (int f = 0; f < nod.frameCount; ++f) {
    std::vector<PsaFileKey> frame = BindFrame(model);
    // The head turns about y from 0 at frame 0 to 0.3 radians at frame 4, while the root's z rises
    // 0.5 per frame, to 2.0 at the last frame.
    SetAxisRotation(&frame[kHead], 1, 0.3 * f / (nod.frameCount - 1));
    frame[kRoot].position[2] += 0.5f * static_cast<float>(f);
    nod.keys.insert(nod.keys.end(), frame.begin(), frame.end());
  }
  return nod;
}

}  // namespace

PsaFile ExampleAnimations(const PskFile& model) {
  PsaFile file;
  for (const PskFileBone& bone : model.bones) file.bones.push_back(bone.name);
  file.animations = {Sway(model), Nod(model)};
  return file;
}
