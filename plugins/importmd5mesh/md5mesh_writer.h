// Writes an accepted MD5 mesh model into the current project through the host
// services: the AX3Skeleton, the 3DPoints with its AX3SkeletalDeform, and per
// mesh a TriangleMesh with its Texture and TextureCoordinates (and, with baked
// normals, a Normals child created before the mesh data). Nothing here throws
// or rejects: everything that can fail was done while parsing.
#pragma once
#include "md5mesh_deform.h"
#include "md5mesh_model.h"
#include "om_host.h"

// modelName is the `name` option's text, or null.
void WriteMd5MeshModel(HostServices* host, const Md5MeshModel& model, const Md5Deform& deform,
                       const char* modelName, bool bakedNormals);
