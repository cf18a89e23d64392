// Sampling the file's animations into frames: one animation per glTF
// animation (its name, else anim_<i>), frame k at t0 + k / rate from the
// first key to the last over all its channels, round(duration x rate) + 1
// frames (halves up). Translation and rotation channels of the joints and of
// the nodes above them are interpolated as their samplers say (STEP; LINEAR,
// spherical for rotations; CUBICSPLINE, Hermite with the tangents scaled by
// the key interval, rotations normalised); other nodes keep their own
// translation and rotation. Each frame's bones are then expressed as the
// skeleton stores them (relative to the parent bone, in our axes). Scale keys
// and morph weights are skipped with one warning each.
#pragma once
#include <cstdint>

#include "gltf_axes.h"
#include "gltf_buffers.h"
#include "gltf_document.h"
#include "gltf_model.h"
#include "gltf_skeleton.h"

// The most bone frames one animation may hold: frames x (bones, nodes above
// them and channels that move them), so the sampling's work and the
// resource's size stay bounded, by the input's size below the absolute cap.
inline constexpr uint64_t kMaxBoneFrames = uint64_t{1} << 24;
inline constexpr uint64_t kBaseBoneFrames = uint64_t{1} << 16;
inline constexpr uint64_t kBoneFramesPerInputByte = 256;

// The bone frames allowed to one animation of a file of inputBytes (the file and its buffers).
uint64_t BoneFrameLimit(uint64_t inputBytes);

// The frame count for a duration in seconds at rate frames per second.
uint64_t FrameCountFor(double duration, double rate);

// Adds every animation of the document to model->animations. Refuses key
// times that are not increasing, outputs whose count does not fit the keys
// and the interpolation, a channel on a node with a matrix, and an animation
// of more than BoneFrameLimit bone frames.
void SampleAnimations(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                      const AxesMapping& axes, double rate, uint64_t inputBytes, GltfModel* model);

// Bone transforms as the skeleton stores them: the bones' rigid world
// transforms (scale removed) mapped to our axes, then each relative to its
// parent bone. Used for the bind pose and for every frame.
void RelativeBonePoses(const GltfSkeleton& skeleton, const std::vector<Affine>& boneWorld, const AxesMapping& axes,
                       ModelPose* out);
// The same, with bone b written to out[b * outStride] and the rigid
// transforms kept in a table the caller passes again for the next frame.
void RelativePosesInto(const GltfSkeleton& skeleton, const std::vector<Affine>& boneWorld, const AxesMapping& axes,
                       std::vector<Affine>* rigidTransforms, ModelPose* out, size_t outStride);
