// The importgltf command:
//   importgltf "hero.glb" [name : "hero"] [rate : 30] [axes : zup|keep]
//              [scale : 1] [skin : "name"] [noanimations]
// Imports a skinned glTF 2.0 model (.gltf with its buffers, or .glb) and its
// animations into the skeletal-model resources. A refused file prints
// "glTF import failed" and a line with the file, the JSON path and the
// reason, leaves the project untouched and ends the run with exit status 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gltf_error.h"
#include "gltf_import.h"
#include "om_host.h"

int32_t ImportGltfCommand(HostServices* host, MediaProject* project, const Token* args);

// Imports one loaded file and, when accepted, writes it to the project under
// modelName (null: the unnamed model). Returns false with the refusal
// otherwise; warnings (to print) are added on success. The part of the
// command after its arguments, shared with the fuzz target.
bool ImportGltfBytes(HostServices* host, const uint8_t* bytes, size_t size, const std::string& path,
                     const GltfImportOptions& options, GltfFileSource* files, const char* modelName,
                     GltfRefusal* refusal, std::vector<std::string>* warnings, GltfModel* summary = nullptr);
