// The tables the import derives from a parsed PSK before writing: weight
// blends (distinct per-point weight lists, numbered by first use), bone
// bindings (used bones in bone order) and the vertices of one mesh section.
// Allocation failures print "PSK parse failed: 275\n" and end the process.
#pragma once
#include <cstdint>

#include "psk_reader.h"

// Gives every point that has no weight record one weight of 1 on bone 0, as
// if the file had it, so a static mesh or a partly skinned one binds rigidly.
// Returns the number of points bound; does nothing (and returns 0) when the
// file has no bones or no points lacks a weight.
uint32_t BindUnweightedPoints(PskData* psk);

// Sorts the weights by point, then bone (stable), and fills pointWeights (first,
// count, canonical, blend) and boneUse (used, binding). Returns the blend count
// W; stores the binding count B. Expects at least one weight.
uint32_t BuildWeightBlends(PskData* psk, uint32_t* bindingCount);

// Mesh section of one material: the faces of material `material` in file order
// (`sectionFaces`, `triangleCount` of them, from a per-material face index built
// by the caller) mark their wedges in wedgeUse; the used wedges, in wedge order,
// get vertex numbers 0 .. V-1 and are listed in `vertexWedges`. Returns V.
// `vertexWedges` must hold wedgeCount entries; wedgeUse must be allocated.
uint32_t SelectMeshSection(PskData* psk, uint32_t material, const uint32_t* sectionFaces, uint32_t triangleCount,
                           uint32_t* vertexWedges);
