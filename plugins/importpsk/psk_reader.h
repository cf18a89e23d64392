// The in-memory form of an ActorX PSK skeletal mesh and its reader.
//
// ReadPsk checks the whole chunk sequence (header, points, wedges, faces,
// materials, bones, weights) and fills PskData, or prints the numbered failure
// ("PSK parse failed: %i\n", or "PSK load failed\n" for truncated data) and
// ends the process with status 1 through OmFatal: it never returns a partial
// model. The tables that the import derives while writing (point weights, bone
// and wedge use) live here too, so ReleasePsk frees everything at once.
#pragma once
#include <cstdint>

#include "om_actorx.h"

struct PskPoint {
  float x, y, z;
};

struct PskWedge {
  uint16_t pointIndex;
  float u, v;
  uint8_t materialIndex;
};

struct PskFace {
  uint16_t wedgeIndex[3];
  uint8_t materialIndex;
};

struct PskMaterial {
  char name[kPskNameSize + 1];
};

struct PskBone {
  char name[kPskNameSize + 1];
  int32_t parentIndex;
  float rotation[4];  // x, y, z, w as stored in the file
  float position[3];
};

struct PskWeight {
  float weight;
  uint32_t pointIndex;
  uint32_t boneIndex;
};

// Derived while writing: where each point's weights lie in the sorted weight
// array, the lowest point with an equal weight list, and its blend index.
struct PskPointWeights {
  uint32_t first;
  uint32_t count;
  uint32_t canonical;
  uint32_t blend;
};

struct PskBoneUse {
  uint32_t used;     // some weight refers to the bone
  uint32_t binding;  // index among the used bones
};

struct PskWedgeUse {
  uint32_t used;    // non-zero when a face of the current material refers to the wedge
  uint32_t vertex;  // vertex index within the current mesh section
};

struct PskData {
  PskPoint* points;
  uint32_t pointCount;
  PskWedge* wedges;
  uint32_t wedgeCount;
  PskFace* faces;
  uint32_t faceCount;
  PskMaterial* materials;
  uint32_t materialCount;
  PskBone* bones;
  uint32_t boneCount;
  PskWeight* weights;
  uint32_t weightCount;

  PskPointWeights* pointWeights;  // pointCount entries once blends are built
  PskBoneUse* boneUse;            // boneCount entries once bindings are built
  PskWedgeUse* wedgeUse;          // wedgeCount entries while mesh sections are selected
};

// Parses `size` bytes into `psk` (which is overwritten), or ends the process.
void ReadPsk(const uint8_t* bytes, uint64_t size, PskData* psk);

// Frees every array of `psk` and zeroes it.
void ReleasePsk(PskData* psk);
