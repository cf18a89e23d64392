// The `tangentvectors` command: adds a tangent frame object (TangentVectors,
// CompressedTangentVectors or HighCompressedTangentVectors) under every
// Texture with TextureCoordinates of every selected TriangleMesh.
#pragma once
#include <cstdint>
#include <vector>
#include "generator_input.h"
#include "om_host.h"
#include "om_vector_schema.h"

// The record form; the values are those of om::sdk::Compression.
enum TangentMode : int { kTangentModeNone = 0, kTangentModeLow = 1, kTangentModeHigh = 2 };

// Runs one `tangentvectors` command line; returns 0. Every failure prints its
// message and ends the process through OmFail.
int32_t TangentVectorsCommand(HostServices* host, MediaProject* project, const Token* args);

// Per-vertex tangent frames of one texture: accumulates the area-weighted unit
// tangent and bitangent of every triangle with a non-zero texture-space
// determinant, then makes them orthonormal to the vertex normal (and the
// bitangent to the tangent). texCoords holds (u, v) per vertex, normals three
// doubles per vertex; tangents and bitangents get three doubles per vertex.
void ComputeTangentFrames(const std::vector<float>& points, const MeshSection& mesh,
                          const std::vector<double>& texCoords, const std::vector<double>& normals,
                          std::vector<double>* tangents, std::vector<double>* bitangents);
