/*
 * Loads the bytes of every buffer, then gives each bufferView a start pointer. A buffer comes from
 * the GLB's BIN chunk, a decoded data: URI kept in decoded_, or a file read through the
 * GltfFileSource, and its actual size is added to totalBytes_. An uncompressed view points into
 * its buffer at its byteOffset; a compressed one goes through DecodeView, which reads buffers_ and
 * totalBytes_, so the buffer loop must finish before the view loop starts. The decoded views are
 * owned by decoded_, and views_ holds pointers into them.
 */
#include "gltf_buffers.h"

#include <meshoptimizer.h>

#include <utility>

#include "gltf_error.h"
#include "gltf_uri.h"

namespace {

// The codec packs at most about 64 decoded bytes into one compressed byte
// (runs of zeros); data that claims more is damaged or built to exhaust memory.
constexpr uint64_t kMaxDecompressionRatio = 128;

}  // namespace

void GltfBufferSet::DecodeView(const GltfDocument& document, uint32_t index) {
  const GltfMeshopt& meshopt = document.bufferViews[index].meshopt;
  const std::string path = "/bufferViews/" + std::to_string(index) + "/extensions/EXT_meshopt_compression";
  const uint64_t decodedSize = meshopt.count * meshopt.byteStride;
  // A per-view bound checked before any allocation: 1000 compressed bytes may decode to at most
  // 128000, so 10000 elements of 16 bytes (160000) are refused.
  if (decodedSize > meshopt.byteLength * kMaxDecompressionRatio) {
    Refuse(path + "/count", "%llu bytes cannot decode to %llu elements of %u bytes (%llu bytes)",
           static_cast<unsigned long long>(meshopt.byteLength), static_cast<unsigned long long>(meshopt.count),
           meshopt.byteStride, static_cast<unsigned long long>(decodedSize));
  }
  // Views may share compressed bytes, so the decoded total is bounded too.
  decompressedBytes_ += decodedSize;
  // decompressedBytes_ sums over every compressed view so far, so several views that each pass the
  // per-view bound still fail once together they exceed the ratio times the bytes of all buffers.
  if (decompressedBytes_ > totalBytes_ * kMaxDecompressionRatio) {
    Refuse(path, "the compressed bufferViews decode to %llu bytes, more than the %llu bytes of the buffers can hold",
           static_cast<unsigned long long>(decompressedBytes_), static_cast<unsigned long long>(totalBytes_));
  }
  const uint8_t* source = buffers_[meshopt.buffer].data + meshopt.byteOffset;
  std::vector<uint8_t> decoded(decodedSize);
  int result = 0;
  switch (meshopt.mode) {
    case GltfMeshoptMode::kAttributes:
      result = meshopt_decodeVertexBuffer(decoded.data(), meshopt.count, meshopt.byteStride, source,
                                          meshopt.byteLength);
      break;
    case GltfMeshoptMode::kTriangles:
      result = meshopt_decodeIndexBuffer(decoded.data(), meshopt.count, meshopt.byteStride, source,
                                         meshopt.byteLength);
      break;
    case GltfMeshoptMode::kIndices:
      result = meshopt_decodeIndexSequence(decoded.data(), meshopt.count, meshopt.byteStride, source,
                                           meshopt.byteLength);
      break;
  }
  // The meshoptimizer decoders return 0 on success; any other value refuses the view before a
  // filter touches the bytes.
  if (result != 0) Refuse(path, "the compressed data does not decode (decoder error %d)", result);
  // Filters rework the decoded elements in place, so they run only after a successful decode, over
  // count elements of byteStride bytes.
  switch (meshopt.filter) {
    case GltfMeshoptFilter::kNone: break;
    case GltfMeshoptFilter::kOctahedral:
      meshopt_decodeFilterOct(decoded.data(), meshopt.count, meshopt.byteStride);
      break;
    case GltfMeshoptFilter::kQuaternion:
      meshopt_decodeFilterQuat(decoded.data(), meshopt.count, meshopt.byteStride);
      break;
    case GltfMeshoptFilter::kExponential:
      meshopt_decodeFilterExp(decoded.data(), meshopt.count, meshopt.byteStride);
      break;
  }
  decoded_.push_back(std::move(decoded));
  // The inner vector's heap block keeps its address when decoded_ grows, since moving a vector
  // keeps its storage, so this pointer stays valid.
  views_[index] = decoded_.back().data();
}

GltfBufferSet::GltfBufferSet(const GltfDocument& document, const GltfContainer& container,
                             const std::string& gltfPath, GltfFileSource* files) {
  buffers_.resize(document.buffers.size());
  for (uint32_t i = 0; i < document.buffers.size(); ++i) {
    const GltfBuffer& buffer = document.buffers[i];
    const std::string path = "/buffers/" + std::to_string(i);
    GltfBufferBytes& bytes = buffers_[i];
    // Such a buffer keeps null data and size 0, its byteLength is not checked, and it adds nothing
    // to totalBytes_.
    if (buffer.meshoptFallback) {
      continue;  // only compressed views point into it, and they read other buffers
    }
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
    // Data longer than byteLength is accepted, and its full size counts towards totalBytes_.
    if (bytes.size < buffer.byteLength) {
      Refuse(path, "byteLength is %llu, the buffer's data has %zu bytes",
             static_cast<unsigned long long>(buffer.byteLength), bytes.size);
    }
    totalBytes_ += bytes.size;
  }
  views_.resize(document.bufferViews.size());
  for (uint32_t i = 0; i < document.bufferViews.size(); ++i) {
    const GltfBufferView& view = document.bufferViews[i];
    if (view.compressed) {
      DecodeView(document, i);
    } else {
      views_[i] = buffers_[view.buffer].data + view.byteOffset;
    }
  }
}
