// The in-memory form of an ActorX PSK skeletal mesh and its reader.
//
// ReadPsk reads in three passes: a directory pass over the chunk headers
// (the chunk walk of formats/actorx, shared with the PSA reader; after
// ACTRHEAD in any order; ids, record sizes, counts against the bytes that
// remain), a parse of each
// chunk into the raw arrays below with no cross-references, and one
// validation of the indices and weights. It fills PskData, or stops at the
// first fault with an om::actorx::ReadError that carries the numbered code
// ("PSK parse failed: %i") or the load failure ("PSK load failed"), where it
// stopped and why; it never prints, never ends the process and never returns
// a partial model (the caller releases what was allocated). The tables that
// the import derives while writing (point weights, bone and wedge use) live
// here too, so ReleasePsk frees everything at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "actorx_error.h"
#include "actorx_format.h"

struct PskPoint {
  float x, y, z;
};

struct PskWedge {
  uint32_t pointIndex;
  float u, v;
  uint32_t materialIndex;
};

struct PskFace {
  uint32_t wedgeIndex[3];
  uint8_t materialIndex;
};

struct PskMaterial {
  char name[om::actorx::kNameSize + 1];  // without trailing blanks
};

struct PskBone {
  char name[om::actorx::kNameSize + 1];  // without trailing blanks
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
  PskPoint* normals;     // VTXNORMS, one per point, as stored
  uint32_t normalCount;
  bool hasNormals;       // the file has a usable VTXNORMS chunk (also when it has no points)

  PskPointWeights* pointWeights;  // pointCount entries once blends are built
  PskBoneUse* boneUse;            // boneCount entries once bindings are built
  PskWedgeUse* wedgeUse;          // wedgeCount entries while mesh sections are selected
};

// Parses `size` bytes into `psk` (which is overwritten). False with `error`
// filled on the first fault; `psk` may then hold arrays for ReleasePsk.
// Chunks read past (colours, extra coordinates, morph targets, unknown ids)
// add one line each to `warnings`, naming the chunk and its record count.
bool ReadPsk(const uint8_t* bytes, uint64_t size, PskData* psk, om::actorx::ReadError* error,
             std::vector<std::string>* warnings);

// Frees every array of `psk` and zeroes it.
void ReleasePsk(PskData* psk);
