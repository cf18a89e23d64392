// Parses a whole MD5 mesh text (version 10) into an Md5MeshModel: joints with
// their bind-pose matrices, meshes, vertices, triangles and weights, and the
// bind-pose position of every vertex. Safe on any bytes: every count is
// checked against the text that remains before storage is taken for it.
#pragma once
#include <cstdint>

#include "md5_expect.h"
#include "md5mesh_model.h"

// Returns true when the file is accepted; otherwise error holds the line and
// the reason. With bakedNormals the vertex lines are "vern" lines that carry a
// normal. May throw the runtime library's exceptions (an array over the vector
// limit, an allocation failure); the caller treats those as a rejected file.
bool ParseMd5Mesh(const char* text, uint32_t size, bool bakedNormals, Md5MeshModel* model, Md5Error* error);
