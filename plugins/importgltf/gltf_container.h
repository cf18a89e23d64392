// The two forms a glTF file comes in: JSON text (.gltf), or the binary
// container (.glb): a 12-byte header ("glTF", version 2, total length), a JSON
// chunk and an optional BIN chunk, each with an 8-byte header (length, type),
// little-endian. Chunks of other types are passed over, as the format asks.
// Safe on any bytes: every length is checked against what remains.
#pragma once
#include <cstddef>
#include <cstdint>

struct GltfContainer {
  const char* json = nullptr;     // the JSON text
  size_t jsonSize = 0;
  const uint8_t* bin = nullptr;   // the GLB's BIN chunk; null when there is none
  size_t binSize = 0;
  bool glb = false;
};

// True when the bytes start with the GLB magic "glTF".
bool LooksLikeGlb(const uint8_t* bytes, size_t size);

// Splits a loaded file into its JSON text and binary chunk. A file that does
// not start with the GLB magic is taken as JSON text as a whole. A malformed
// GLB is refused (GltfRefusal with an empty path; the reason gives the byte
// offset).
GltfContainer SplitGltfContainer(const uint8_t* bytes, size_t size);
