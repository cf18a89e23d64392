// Writes an imported model into the project in the layouts the other
// importers write (om_schema.h): AX3Skeleton, 3DPoints with its
// AX3SkeletalDeform, one TriangleMesh per material with Texture,
// TextureCoordinates and, when the file has them, Normals (marked as the
// file's, so a later `normals` leaves them), and one AX3FrameAnimation per
// animation. Nothing here can fail on a model the import built.
#pragma once
#include "gltf_model.h"
#include "om_host.h"

// The flags word of a track: a position axis or rotation component that
// keeps frame 0's value in every frame is not stored; w is derived when
// rebuilding it from x, y, z gives each frame's w exactly.
int32_t GltfTrackFlags(const ModelPose* frames, uint32_t frameCount);

void WriteGltfModel(HostServices* host, const GltfModel& model, StringEntry* modelName);
