/*
 * Reads DPM bytes into a Model with a one-shot Reader. It checks the size, the id and the type,
 * and checks that the header's file size equals the buffer length. It then follows every offset in
 * the header, the mesh entries and the frame entries. Before any part is read, Claim checks that
 * it lies inside the file and adds its bytes to used_, and that running total may never exceed the
 * file. This refuses overlapping parts and bounds every allocation by the input's size. The first
 * failure fills ReadError with a byte offset and a reason and stops the read.
 */
#include "dpm_reader.h"

#include "byte_order.h"

namespace om::dpm {

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, ReadError* error) : data_(data), size_(size), error_(error) {}

  bool Read(Model* model) {
    // The whole header must be present before LoadHeader reads it. For example, 79 bytes fail at
    // byte 0.
    if (size_ < kHeaderSize) return Fail(0, "shorter than a DPM header (" + std::to_string(size_) + " bytes)");
    if (!HasId(data_)) return Fail(0, "not a DPM model (no DARKPLACESMODEL id)");
    Header& header = model->header;
    header = LoadHeader(data_);
    if (header.type != kType)
      return Fail(kHeaderTypeOffset, "DPM type " + std::to_string(header.type) + ", only type 2 is read");
    // The sizes must match exactly, so one trailing byte (724 given, 725 present) is refused at
    // byte 20.
    if (header.fileSize != size_)
      return Fail(kHeaderFileSizeOffset, "the header gives a file size of " + std::to_string(header.fileSize) +
                                             " bytes, the file has " + std::to_string(size_));
    // The header counts as used, so later parts can claim at most size_ - kHeaderSize bytes.
    used_ = kHeaderSize;
    // Each table is claimed before any entry in it is loaded. With 17 bones at offset 80 in a
    // 724-byte file, (724 - 80) / 40 = 16, so the claim fails.
    if (!Claim(kHeaderBonesOffset, header.bonesOffset, header.boneCount, kBoneRecordSize, "bone records")) return false;
    if (!Claim(kHeaderMeshesOffset, header.meshesOffset, header.meshCount, kMeshEntrySize, "mesh table")) return false;
    if (!Claim(kHeaderFramesOffset, header.framesOffset, header.frameCount, kFrameEntrySize, "frame table"))
      return false;

    // boneCount is already bounded by the claim above, so this reserve is no larger than the file
    // allows.
    model->bones.reserve(header.boneCount);
    for (uint32_t b = 0; b < header.boneCount; ++b)
      model->bones.push_back(LoadBoneRecord(data_ + header.bonesOffset + uint64_t{b} * kBoneRecordSize));

    // On a later failure the model is left partly filled, which the header calls unspecified.
    model->meshes.resize(header.meshCount);
    for (uint32_t i = 0; i < header.meshCount; ++i) {
      Mesh& mesh = model->meshes[i];
      const uint64_t entryAt = header.meshesOffset + uint64_t{i} * kMeshEntrySize;
      mesh.entry = LoadMeshEntry(data_ + entryAt);
      if (!ReadMesh(i, entryAt, &mesh)) return false;
    }

    model->frames.resize(header.frameCount);
    for (uint32_t f = 0; f < header.frameCount; ++f) {
      Frame& frame = model->frames[f];
      const uint64_t entryAt = header.framesOffset + uint64_t{f} * kFrameEntrySize;
      frame.entry = LoadFrameEntry(data_ + entryAt);
      const std::string what = "frame " + std::to_string(f) + " bone poses";
      // Each frame's pose block is claimed on its own. Two entries pointing at the same block
      // therefore count it twice, and Use refuses once the total passes the file size.
      if (!Claim(entryAt + kFramePosesOffset, frame.entry.posesOffset, header.boneCount, kBonePoseSize, what.c_str()))
        return false;
      frame.poses.reserve(header.boneCount);
      for (uint32_t b = 0; b < header.boneCount; ++b)
        frame.poses.push_back(LoadBonePose(data_ + frame.entry.posesOffset + uint64_t{b} * kBonePoseSize));
    }
    return true;
  }

 private:
  // Always answers false, so callers can write return Fail(...).
  bool Fail(uint64_t offset, const std::string& reason) {
    error_->where.offset = static_cast<int64_t>(offset);
    error_->why = reason;
    return false;
  }

  // An offset that points past the end of the file, found at the byte
  // `field` that holds it: the failure names that field, inside the file.
  bool FailPastTheEnd(uint64_t field, uint64_t offset, const std::string& what) {
    return Fail(field, what + " start at byte " + std::to_string(offset) + ", past the end of the file (" +
                           std::to_string(size_) + " bytes)");
  }

  // Checks that count parts of size bytes starting at offset (read from the
  // byte `field`) lie inside the file, and counts them against the file's size.
  bool Claim(uint64_t field, uint64_t offset, uint64_t count, uint64_t size, const char* what) {
    // An offset equal to size_ passes, so an empty part may start at the end of the file.
    if (offset > size_) return FailPastTheEnd(field, offset, what);
    // Dividing instead of multiplying keeps the check free of overflow. For 0x40000000 frames at
    // 532, (724 - 532) / 68 = 2, so the claim fails.
    if (count > (size_ - offset) / size)
      return Fail(offset, std::string(what) + ": " + std::to_string(count) + " of " + std::to_string(size) +
                              " bytes do not fit in the " + std::to_string(size_ - offset) + " bytes that remain");
    // After the fit check, count * size is at most size_, so the product cannot overflow.
    return Use(offset, count * size);
  }

  bool Use(uint64_t offset, uint64_t bytes) {
    // used_ never exceeds size_, so size_ - used_ cannot wrap.
    if (bytes > size_ - used_) return Fail(offset, "parts overlap: together they are larger than the file");
    used_ += bytes;
    return true;
  }

  // The mesh whose table entry is at entryAt.
  bool ReadMesh(uint32_t index, uint64_t entryAt, Mesh* mesh) {
    const MeshEntry& entry = mesh->entry;
    const std::string name = "mesh " + std::to_string(index);
    // The vertex block: each vertex's influence count, then its influences.
    uint64_t at = entry.verticesOffset;
    if (at > size_) return FailPastTheEnd(entryAt + kMeshVerticesOffset, at, name + " vertices");
    // Every vertex needs at least its 4-byte count, so an impossible vertexCount is refused before
    // reserving. For example, 0xFFFFFFFF vertices against 564 bytes fail.
    if (entry.vertexCount > (size_ - at) / kInfluenceCountSize)
      return Fail(at, name + ": " + std::to_string(entry.vertexCount) + " vertices do not fit in the " +
                          std::to_string(size_ - at) + " bytes that remain");
    // Clearing drops the default {0} before rebuilding, so a reused Mesh starts clean.
    mesh->firstInfluence.clear();
    mesh->firstInfluence.reserve(uint64_t{entry.vertexCount} + 1);
    mesh->firstInfluence.push_back(0);
    for (uint32_t v = 0; v < entry.vertexCount; ++v) {
      // This is still needed after the check at 224, because earlier vertices' influences consume
      // bytes too.
      if (size_ - at < kInfluenceCountSize)
        return Fail(at, name + " vertex " + std::to_string(v) + ": its influence count is cut off");
      const uint32_t count = om::bytes::LoadU32BE(data_ + at);
      at += kInfluenceCountSize;
      if (count > (size_ - at) / kInfluenceSize)
        return Fail(at - kInfluenceCountSize, name + " vertex " + std::to_string(v) + ": " + std::to_string(count) +
                                                  " influences do not fit in the " + std::to_string(size_ - at) +
                                                  " bytes that remain");
      // The vertex block's size is known only by walking it, so each count and its influences are
      // claimed per vertex. A refusal names the count field.
      if (!Use(at - kInfluenceCountSize, kInfluenceCountSize + uint64_t{count} * kInfluenceSize)) return false;
      for (uint32_t j = 0; j < count; ++j, at += kInfluenceSize) mesh->influences.push_back(LoadInfluence(data_ + at));
      // Entry v + 1 marks where vertex v's influences end.
      mesh->firstInfluence.push_back(static_cast<uint32_t>(mesh->influences.size()));
    }

    const std::string coordinates = name + " texture coordinates";
    // One claim of vertexCount pairs covers the two floats read per vertex below.
    if (!Claim(entryAt + kMeshTextureCoordinatesOffset, entry.textureCoordinatesOffset, entry.vertexCount,
               kTextureCoordinateSize, coordinates.c_str()))
      return false;
    mesh->textureCoordinates.reserve(uint64_t{entry.vertexCount} * 2);
    for (uint64_t k = 0; k < uint64_t{entry.vertexCount} * 2; ++k)
      mesh->textureCoordinates.push_back(om::bytes::LoadF32BE(data_ + entry.textureCoordinatesOffset + 4 * k));

    const std::string indices = name + " triangles";
    // A triangle is three 4-byte indices. At offset 723 only 1 byte remains, so the claim fails.
    if (!Claim(entryAt + kMeshIndicesOffset, entry.indicesOffset, entry.triangleCount, kTriangleSize, indices.c_str()))
      return false;
    mesh->indices.reserve(uint64_t{entry.triangleCount} * 3);
    for (uint64_t k = 0; k < uint64_t{entry.triangleCount} * 3; ++k)
      mesh->indices.push_back(om::bytes::LoadU32BE(data_ + entry.indicesOffset + 4 * k));

    const std::string groups = name + " group ids";
    if (!Claim(entryAt + kMeshGroupIdsOffset, entry.groupIdsOffset, entry.triangleCount, kGroupIdSize, groups.c_str()))
      return false;
    // There is one group id per triangle, and the block is claimed separately from the indices.
    mesh->groupIds.reserve(entry.triangleCount);
    for (uint64_t k = 0; k < entry.triangleCount; ++k)
      mesh->groupIds.push_back(om::bytes::LoadU32BE(data_ + entry.groupIdsOffset + kGroupIdSize * k));
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  ReadError* error_;
  uint64_t used_ = 0;  // bytes of the file claimed by the parts read so far
};

}  // namespace

// The reason comes first, then the byte offset, on one line.
std::string ReadError::Message() const { return why + " (at byte " + std::to_string(where.offset) + ")"; }

bool ReadModel(const uint8_t* data, size_t size, Model* model, ReadError* error) {
  *model = Model();
  // Refused before the Reader is built, with no header field to point at, so the offset is 0.
  if (size > kMaxFileSize) {
    error->where.offset = 0;
    error->why = "larger than a DPM file can be (" + std::to_string(size) + " bytes)";
    return false;
  }
  return Reader(data, size, error).Read(model);
}

// The length test keeps HasId from reading past a buffer shorter than the id.
bool LooksLikeDpm(const uint8_t* data, size_t size) { return size >= kIdSize && HasId(data); }

}  // namespace om::dpm
