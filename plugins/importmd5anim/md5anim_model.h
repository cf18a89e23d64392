// The parsed form of an MD5 animation file. The whole file is parsed into it
// before anything is written to the project, so a rejected file leaves no
// half-written resource behind.
#pragma once
#include <cstdint>

#include "orl_string.h"
#include "orl_vector.h"

// MD5 component mask bits: a set bit means the component is present in every frame.
enum Md5ComponentBits : int32_t {
  kMd5PositionX = 1,
  kMd5PositionY = 2,
  kMd5PositionZ = 4,
  kMd5RotationX = 8,
  kMd5RotationY = 16,
  kMd5RotationZ = 32,
};
inline constexpr int kMd5ComponentCount = 6;  // position x, y, z, rotation x, y, z

// Values of one joint in one frame: position x, y, z, rotation x, y, z, w
// (w is never filled; readers rebuild it).
struct Md5FrameValues {
  float values[7];
};

struct Md5AnimJoint {
  OXP::orlString name;
  int32_t mask = 0;          // MD5 component mask
  float basePosition[3];     // as read, rounded to float32
  float baseRotation[4];     // negated x, y, z; w = sqrt(1 - x^2 - y^2 - z^2) or 0
};

struct Md5Animation {
  uint32_t frameCount = 0;  // F
  uint32_t jointCount = 0;  // J
  float frameRate = 0.0f;
  OXP::orlVector<Md5AnimJoint> joints;
  // Joint-major: joint j in frame f is at j * F + f.
  OXP::orlVector<Md5FrameValues> frames;
};
