// The skeletal deformation of an MD5 mesh: which joints are bound (named by a
// weight inside some vertex's range), and the weight blends: every vertex's
// weight list, shared with the first earlier vertex whose list has the same
// length, the same joints and exactly equal biases, position by position.
// Blends are numbered in order of first use. Matching goes through a hash
// table, so building is linear in the total length of the weight lists.
#pragma once
#include <cstdint>

#include "md5mesh_model.h"

struct Md5Deform {
  OXP::orlVector<int32_t> jointBinding;       // per joint: binding index, or -1 when unbound
  uint32_t bindingCount = 0;
  OXP::orlVector<uint32_t> blendVertex;       // per blend (capacity; blendCount used): its first vertex
  uint32_t blendCount = 0;
  OXP::orlVector<uint32_t> vertexBlend;       // per vertex: blend number
};

// Builds bindings and blends of an accepted model. May throw the runtime
// library's vector exceptions.
void BuildMd5Deform(const Md5MeshModel& model, Md5Deform* deform);
