// The geometry of the import: every triangle primitive of the scene's meshes
// in model space, gathered into one mesh per material (texture name: the
// material's name, else its base colour image's file stem, else
// material_<i>; `default` without a material). Vertices that share position
// and influences share a point; influences (up to 8, from JOINTS_0/1 and
// WEIGHTS_0/1) are normalised to sum 1 and listed by bone. Meshes of the
// chosen skin are skinned; meshes without a skin are bound rigidly to the
// nearest joint above their node (or the first root bone) with their world
// transform; meshes of another skin are skipped. Strips and fans become
// triangles, and triangles are stored clockwise about their front side, as
// the other importers store them.
#pragma once
#include <cstdint>

#include "gltf_axes.h"
#include "gltf_buffers.h"
#include "gltf_document.h"
#include "gltf_model.h"
#include "gltf_skeleton.h"

// Fills model->points, pointBlend, blends and meshes and adds warnings for
// what was skipped. Refuses a missing POSITION, attributes whose counts
// differ, an index or joint number out of range, a negative weight, and
// geometry beyond 16 vertices and triangles per byte of input (a node tree
// that instances one mesh very often).
void BuildGeometry(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                   const AxesMapping& axes, uint64_t inputBytes, GltfModel* model);
