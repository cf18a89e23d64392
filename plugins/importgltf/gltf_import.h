// The glTF import from a loaded file to a model: container, JSON document,
// buffers, skeleton, geometry and animations, in that order, each checked
// before the next begins. Nothing touches the project here; the command
// writes the model once this has accepted the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "gltf_axes.h"
#include "gltf_buffers.h"
#include "gltf_model.h"

struct GltfImportOptions {
  double rate = 30.0;                   // frames per second of the sampled animations
  AxesMapping axes;                     // `axes` and `scale`
  std::optional<std::string> skinName;  // `skin`
  bool animations = true;               // false with `noanimations`
};

// Builds the model of the file at path (its bytes given). Buffers named by
// relative URIs are read through files. Refuses (GltfRefusal) what the file
// breaks; may throw std::bad_alloc.
GltfModel ImportGltfModel(const uint8_t* bytes, size_t size, const std::string& path, const GltfImportOptions& options,
                          GltfFileSource* files);
