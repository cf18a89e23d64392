// The `normals` command: adds a Normals or CompressedNormals child with one
// unit normal per vertex to every selected TriangleMesh of the project.
#pragma once
#include <cstdint>
#include <vector>
#include "generator_input.h"
#include "om_host.h"

// Runs one `normals` command line; returns 0. Every failure prints its message
// and ends the process through OmFail.
int32_t NormalsCommand(HostServices* host, MediaProject* project, const Token* args);

// Area-weighted vertex normals of one mesh section: sums (Pc - Pa) x (Pb - Pa)
// of every triangle into its three corners (a corner named twice counts
// twice), then normalises each vertex, (1, 0, 0) for a zero sum. points holds
// three floats per point; normals gets three doubles per vertex.
void ComputeVertexNormals(const std::vector<float>& points, const MeshSection& mesh,
                          std::vector<double>* normals);
