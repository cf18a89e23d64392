#include "gltf_buffers.h"

#include "gltf_error.h"
#include "gltf_uri.h"

GltfBufferSet::GltfBufferSet(const GltfDocument& document, const GltfContainer& container,
                             const std::string& gltfPath, GltfFileSource* files) {
  buffers_.resize(document.buffers.size());
  for (uint32_t i = 0; i < document.buffers.size(); ++i) {
    const GltfBuffer& buffer = document.buffers[i];
    const std::string path = "/buffers/" + std::to_string(i);
    GltfBufferBytes& bytes = buffers_[i];
    if (buffer.uri.empty()) {
      if (!container.glb || i != 0) Refuse(path, "a buffer without a uri must be the first buffer of a .glb file");
      if (!container.bin) Refuse(path, "the .glb file has no BIN chunk");
      bytes.data = container.bin;
      bytes.size = container.binSize;
    } else if (IsDataUri(buffer.uri)) {
      decoded_.push_back(DecodeDataUri(buffer.uri, path + "/uri"));
      bytes.data = decoded_.back().data();
      bytes.size = decoded_.back().size();
    } else {
      const std::string file = ResolveBeside(gltfPath, DecodeRelativeUri(buffer.uri, path + "/uri"));
      bytes.data = files->Load(file, path + "/uri", &bytes.size);
    }
    if (bytes.size < buffer.byteLength) {
      Refuse(path, "byteLength is %llu, the buffer's data has %zu bytes",
             static_cast<unsigned long long>(buffer.byteLength), bytes.size);
    }
    totalBytes_ += bytes.size;
  }
}
