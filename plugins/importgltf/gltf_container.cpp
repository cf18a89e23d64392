/*
 * Tells a GLB from plain JSON by its first four bytes and splits it into the JSON text and an
 * optional BIN chunk; any other input is taken whole as JSON. A GLB needs version 2, a header
 * length equal to the file size, and chunks that fit, the first of them JSON. A second JSON or BIN
 * chunk is refused, and other chunk types are skipped. The returned pointers alias the input
 * bytes, which must outlive the container.
 */
#include "gltf_container.h"

#include "gltf_error.h"

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;     // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;      // "BIN\0"
constexpr size_t kHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

// Reads little-endian whatever the host's byte order.
uint32_t LoadU32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool LooksLikeGlb(const uint8_t* bytes, size_t size) { return size >= 4 && LoadU32LE(bytes) == kGlbMagic; }

GltfContainer SplitGltfContainer(const uint8_t* bytes, size_t size) {
  GltfContainer out;
  if (!LooksLikeGlb(bytes, size)) {
    out.json = reinterpret_cast<const char*>(bytes);
    out.jsonSize = size;
    return out;
  }
  out.glb = true;
  if (size < kHeaderSize) Refuse("", "the GLB header needs 12 bytes, the file has %zu", size);
  const uint32_t version = LoadU32LE(bytes + 4);
  if (version != 2) Refuse("", "byte 4: GLB version %u is not 2", version);
  const uint32_t length = LoadU32LE(bytes + 8);
  if (length != size) Refuse("", "byte 8: the GLB header gives a length of %u bytes, the file has %zu", length, size);
  size_t position = kHeaderSize;
  bool first = true;
  while (position < size) {
    if (size - position < kChunkHeaderSize) {
      Refuse("", "byte %zu: a chunk header needs 8 bytes, %zu remain", position, size - position);
    }
    const uint32_t chunkLength = LoadU32LE(bytes + position);
    const uint32_t chunkType = LoadU32LE(bytes + position + 4);
    const size_t data = position + kChunkHeaderSize;
    // Compared against the bytes left after the chunk header so that no sum can overflow: at
    // position 12 of a 24-byte file, data is 20, so a length of 5 is refused.
    if (chunkLength > size - data) {
      Refuse("", "byte %zu: a chunk of %u bytes does not fit in the %zu bytes that remain", position, chunkLength,
             size - data);
    }
    if (first) {
      if (chunkType != kChunkJson) Refuse("", "byte %zu: the first chunk is not the JSON chunk", position + 4);
      out.json = reinterpret_cast<const char*>(bytes + data);
      out.jsonSize = chunkLength;
    } else if (chunkType == kChunkBin) {
      if (out.bin) Refuse("", "byte %zu: a second BIN chunk", position + 4);
      out.bin = bytes + data;
      out.binSize = chunkLength;
    } else if (chunkType == kChunkJson) {
      Refuse("", "byte %zu: a second JSON chunk", position + 4);
    }
    first = false;
    position = data + chunkLength;
  }
  // Still true only when no chunk follows the header, as in a file of exactly 12 bytes.
  if (first) Refuse("", "byte 12: the GLB has no JSON chunk");
  return out;
}
