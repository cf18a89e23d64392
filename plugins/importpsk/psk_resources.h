// Writes a parsed PSK model into the current project in the shared model
// layouts: the skeleton, then the points with their skeletal deformation, then
// one triangle mesh per material with its texture and texture coordinates.
// `model` is the interned model name, or null without a name.
#pragma once
#include "om_host.h"
#include "psk_reader.h"

// Bone rotation from the file's convention to the stored one: w of exactly
// +-2 becomes +-1, the result is the conjugate with w >= 0, and bone 0 has x
// and z negated once more. `out` receives x, y, z, w.
void ConvertPskBoneRotation(const float in[4], bool rootBone, float out[4]);

void WritePskSkeleton(HostServices* host, StringEntry* model, const PskData* psk);

// A normal from the file scaled to unit length in double precision, then
// stored as floats; a zero normal stays zero.
void NormalisedFileNormal(const PskPoint& in, float out[3]);

// Points, their deformation (only when the file has weights) and the mesh
// sections, each with a Normals child holding the file's normals when
// `fileNormals` is set and the file has them. Builds the blend, binding and
// wedge tables inside `psk`.
void WritePskMesh(HostServices* host, StringEntry* model, PskData* psk, bool fileNormals);
