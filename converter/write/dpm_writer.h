// Writing a loaded model as a DPM file: bones, every mesh's skinned vertices
// in bone bind space, texture coordinates and triangles, the reference frame
// and one frame per animation frame with its bone poses and bounds.
#pragma once
#include <cstdint>

#include "animation_pack.h"
#include "assembled_model.h"
#include "dpm_layout_plan.h"
#include "frame_numbering.h"
#include "mesh_group.h"
#include "dpm_sink.h"
#include "skeleton.h"

namespace ORVA {

// The counts that place every part of the model's DPM file (frameCount
// includes the reference frame).
om::dpm::LayoutCounts DpmLayoutCounts(const Skeleton& skeleton, const MeshGroup& group, uint64_t frameCount);

// The exact size of the DPM file WriteDpmModel would write, in 64 bits (it
// can exceed what the 32-bit offsets of the format can address).
uint64_t PredictDpmSize(const Skeleton& skeleton, const MeshGroup& group, const AnimationPack& pack);

// Writes the DPM file to `output`, which must be empty and positioned at 0,
// with the frames of `numbering` (made from `sequences`);
// every part goes where the layout plan of DpmLayoutCounts puts it. Expects
// the blend tables (load flag 0x80) and what FindUnwritablePart
// (model_checks.h) checks first: a first texture layer with coordinates and
// normals for every mesh, a bone for every binding a weight uses. Should a
// mesh still lack normals or coordinates, zeros are written for them. The
// frames are sampled on up to `threads` threads, as many as are worth
// starting (ThreadsWorthStarting, frame_pass.h); the bytes do not depend on
// it. Answers false when a write or seek on `output` failed.
bool WriteDpmModel(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link,
                   const SequenceSet& sequences, const FrameNumbering& numbering, DpmSink* output,
                   unsigned threads = 1);

}  // namespace ORVA
