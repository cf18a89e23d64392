#include "example_model.h"

using om::actorx::PskFile;
using om::actorx::PskFileBone;

namespace {

const int kRings = 3;
const int kCorners = 4;
const float kHalfWidth = 8.0f;
const float kRingSpacing = 16.0f;
const uint8_t kSideMaterial = 0;
const uint8_t kCapMaterial = 1;

// Corners counter-clockwise seen from +z.
const float kCornerX[kCorners] = {-kHalfWidth, kHalfWidth, kHalfWidth, -kHalfWidth};
const float kCornerY[kCorners] = {-kHalfWidth, -kHalfWidth, kHalfWidth, kHalfWidth};

uint16_t PointIndex(int ring, int corner) { return static_cast<uint16_t>(ring * kCorners + corner % kCorners); }

void AddPoints(PskFile* file) {
  for (int ring = 0; ring < kRings; ++ring) {
    for (int corner = 0; corner < kCorners; ++corner) {
      file->points.push_back({kCornerX[corner], kCornerY[corner], ring * kRingSpacing});
    }
  }
}

// Sides: five wedge columns per ring, the last one repeating corner 0 with
// u = 1 so the texture wraps once around the column without a seam jump.
// Triangles wind clockwise seen from outside, like the caps.
void AddSides(PskFile* file) {
  const int columns = kCorners + 1;
  const uint16_t first = static_cast<uint16_t>(file->wedges.size());
  for (int ring = 0; ring < kRings; ++ring) {
    for (int column = 0; column < columns; ++column) {
      float u = static_cast<float>(column) / kCorners;
      float v = 1.0f - static_cast<float>(ring) / (kRings - 1);
      file->wedges.push_back({PointIndex(ring, column), u, v, kSideMaterial});
    }
  }
  auto wedge = [&](int ring, int column) { return static_cast<uint16_t>(first + ring * columns + column); };
  for (int ring = 0; ring + 1 < kRings; ++ring) {
    for (int column = 0; column < kCorners; ++column) {
      uint16_t a = wedge(ring, column), b = wedge(ring, column + 1);
      uint16_t c = wedge(ring + 1, column + 1), d = wedge(ring + 1, column);
      file->faces.push_back({{a, c, b}, kSideMaterial});
      file->faces.push_back({{a, d, c}, kSideMaterial});
    }
  }
}

// Caps: planar coordinates. Triangles wind clockwise seen from outside, the
// winding the normal generator takes as facing out.
void AddCap(PskFile* file, int ring, bool facingUp) {
  const uint16_t first = static_cast<uint16_t>(file->wedges.size());
  for (int corner = 0; corner < kCorners; ++corner) {
    float u = (kCornerX[corner] + kHalfWidth) / (2 * kHalfWidth);
    float v = (kCornerY[corner] + kHalfWidth) / (2 * kHalfWidth);
    file->wedges.push_back({PointIndex(ring, corner), u, v, kCapMaterial});
  }
  const uint16_t w0 = first, w1 = first + 1, w2 = first + 2, w3 = first + 3;
  if (facingUp) {
    file->faces.push_back({{w0, w2, w1}, kCapMaterial});
    file->faces.push_back({{w0, w3, w2}, kCapMaterial});
  } else {
    file->faces.push_back({{w0, w1, w2}, kCapMaterial});
    file->faces.push_back({{w0, w2, w3}, kCapMaterial});
  }
}

enum ExampleBone : uint32_t { kRoot, kSpine, kHead, kCrest };

void AddBones(PskFile* file) {
  const float identity[4] = {0, 0, 0, 1};
  auto bone = [&](const char* name, int32_t parent, float x, float y, float z) {
    PskFileBone b{name, parent, {identity[0], identity[1], identity[2], identity[3]}, {x, y, z}};
    file->bones.push_back(b);
  };
  bone("root", 0, 0, 0, 0);
  bone("spine", kRoot, 0, 0, kRingSpacing);
  bone("head", kSpine, 0, 0, kRingSpacing);
  bone("crest", kSpine, 0, kHalfWidth, kRingSpacing);
  // The crest leans back a quarter turn about x, so one bind rotation is not the identity.
  const float halfSqrt2 = 0.70710678f;
  file->bones[kCrest].rotation[0] = halfSqrt2;
  file->bones[kCrest].rotation[3] = halfSqrt2;
}

// Bottom ring on the root, middle ring shared by root and spine, top ring on
// the head, its back half shared with the crest.
void AddWeights(PskFile* file) {
  for (int corner = 0; corner < kCorners; ++corner) {
    file->weights.push_back({1.0f, PointIndex(0, corner), kRoot});
    file->weights.push_back({0.5f, PointIndex(1, corner), kRoot});
    file->weights.push_back({0.5f, PointIndex(1, corner), kSpine});
    bool back = kCornerY[corner] > 0;
    file->weights.push_back({back ? 0.6f : 1.0f, PointIndex(2, corner), kHead});
    if (back) file->weights.push_back({0.4f, PointIndex(2, corner), kCrest});
  }
}

}  // namespace

PskFile ExampleModel() {
  PskFile file;
  AddPoints(&file);
  AddSides(&file);
  AddCap(&file, 0, false);
  AddCap(&file, kRings - 1, true);
  file.materials = {"example_body", "example_cap"};
  AddBones(&file);
  AddWeights(&file);
  return file;
}
