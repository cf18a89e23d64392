// The parsed content of an ActorX PSA animation file: the bone names and, per
// animation, its name, frame rate, frame count and keys (frame by frame, bone
// by bone within a frame), with rotations already converted to the project's
// convention (w >= 0; conjugate for every bone but the root, y negated for the
// root). Names are kept without their trailing blanks.
#pragma once
#include <cstdint>

#include "actorx_format.h"

struct PsaKey {
  float rotation[4];  // x, y, z, w
  float position[3];  // x, y, z
};

struct PsaAnimation {
  char name[om::actorx::kNameSize + 1];
  float frameRate;
  uint32_t frameCount;  // at least 1
  PsaKey* keys;         // frameCount x bone count, key of (frame f, bone b) at f * boneCount + b
};

struct PsaBoneName {
  char text[om::actorx::kNameSize + 1];
};

// Owns its arrays; they are released by ReleasePsa or when the value goes away
// (also when a fatal error unwinds under a throwing exit handler).
struct PsaData {
  PsaBoneName* boneNames = nullptr;
  uint32_t boneCount = 0;
  PsaAnimation* animations = nullptr;
  uint32_t animationCount = 0;

  PsaData() = default;
  PsaData(const PsaData&) = delete;
  PsaData& operator=(const PsaData&) = delete;
  ~PsaData();
};

// Frees every array of the data and leaves it empty.
void ReleasePsa(PsaData* data);
