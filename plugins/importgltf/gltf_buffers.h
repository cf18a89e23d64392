// The bytes of a document's buffers: the GLB's BIN chunk, a data: URI's
// decoded content, or a file beside the .gltf read through a GltfFileSource
// (the command's reads through the host's LoadFile, so the dependency file
// names it). Each buffer must hold at least its byteLength bytes. A
// meshopt-compressed bufferView is decoded here, once, into bytes of its own,
// so the accessors read every view alike through ViewStart.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gltf_container.h"
#include "gltf_document.h"

// Where the files a .gltf names come from.
class GltfFileSource {
 public:
  virtual ~GltfFileSource() = default;
  // The bytes of the file at path; they stay valid while the source lives.
  // Refuses (GltfRefusal at refusalPath) a file that cannot be read.
  virtual const uint8_t* Load(const std::string& path, const std::string& refusalPath, size_t* size) = 0;
};

struct GltfBufferBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;  // at least the buffer's byteLength
};

class GltfBufferSet {
 public:
  // Loads every buffer of the document. gltfPath is the file's own path, for
  // relative URIs.
  GltfBufferSet(const GltfDocument& document, const GltfContainer& container, const std::string& gltfPath,
                GltfFileSource* files);

  const GltfBufferBytes& Buffer(uint32_t index) const { return buffers_[index]; }
  // The first byte of bufferView `index` (its byteLength bytes follow).
  const uint8_t* ViewStart(uint32_t index) const { return views_[index]; }
  // Total bytes of all buffers, for limits that scale with the input.
  uint64_t TotalBytes() const { return totalBytes_; }

 private:
  void DecodeView(const GltfDocument& document, uint32_t index);

  std::vector<GltfBufferBytes> buffers_;
  std::vector<const uint8_t*> views_;
  std::vector<std::vector<uint8_t>> decoded_;  // the data: URIs' bytes and the decompressed views
  uint64_t decompressedBytes_ = 0;
  uint64_t totalBytes_ = 0;
};
