/*
 * Serializes a PskFile into ActorX chunks in the order the PskChunk enum lists, each a 32-byte
 * header followed by its little-endian records. When offsets is given, BeginChunk records where
 * each header starts, so a caller can later patch that chunk's record size or count.
 */
#include "psk_writer.h"

#include <cstdio>

#include "le_bytes.h"
#include "om_actorx.h"

namespace {

void BeginChunk(std::vector<uint8_t>* out, PskChunkOffsets* offsets, PskChunk chunk, const char* id,
                uint32_t recordSize, size_t count) {
  // The offset is taken before the header is appended, so it points at the header's first byte: 0
  // for the header chunk and 32 for the points chunk.
  if (offsets) offsets->chunk[chunk] = out->size();
  PutActorXChunkHeader(out, id, static_cast<int32_t>(recordSize), static_cast<int32_t>(count));
}

}  // namespace

std::vector<uint8_t> PskFileBytes(const PskFile& file, PskChunkOffsets* offsets) {
  std::vector<uint8_t> out;
  BeginChunk(&out, offsets, kPskHeaderChunk, kPskHeaderId, 0, 0);

  BeginChunk(&out, offsets, kPskPointChunk, kPskPointsId, kPskPointRecordSize, file.points.size());
  for (const PskFilePoint& p : file.points) {
    PutF32LE(&out, p.x);
    PutF32LE(&out, p.y);
    PutF32LE(&out, p.z);
  }

  BeginChunk(&out, offsets, kPskWedgeChunk, kPskWedgesId, kPskWedgeRecordSize, file.wedges.size());
  // Each wedge writes point (2), two zero bytes, u (4), v (4), material (1) and three zero bytes:
  // 16 bytes.
  for (const PskFileWedge& w : file.wedges) {
    PutU16LE(&out, w.point);
    PutZeros(&out, 2);
    PutF32LE(&out, w.u);
    PutF32LE(&out, w.v);
    PutU8(&out, w.material);
    PutZeros(&out, 3);
  }

  BeginChunk(&out, offsets, kPskFaceChunk, kPskFacesId, kPskFaceRecordSize, file.faces.size());
  for (const PskFileFace& f : file.faces) {
    // Three wedge indices (6 bytes), the material (1), then five zero bytes: 12 bytes per face.
    for (uint16_t wedge : f.wedge) PutU16LE(&out, wedge);
    PutU8(&out, f.material);
    PutZeros(&out, 1 + 4);
  }

  BeginChunk(&out, offsets, kPskMaterialChunk, kPskMaterialsId, kPskMaterialRecordSize, file.materials.size());
  for (const std::string& name : file.materials) {
    PutFixedText(&out, name, kPskNameSize);
    PutZeros(&out, 6 * 4);
  }

  BeginChunk(&out, offsets, kPskBoneChunk, kPskBonesId, kPskBoneRecordSize, file.bones.size());
  for (const PskFileBone& b : file.bones) {
    PutFixedText(&out, b.name, kPskNameSize);
    // Two zero words come before the parent index; rotation and position follow, then 16 zero
    // bytes.
    PutZeros(&out, 4 + 4);
    PutI32LE(&out, b.parent);
    for (float r : b.rotation) PutF32LE(&out, r);
    for (float p : b.position) PutF32LE(&out, p);
    PutZeros(&out, 16);
  }

  BeginChunk(&out, offsets, kPskWeightChunk, kPskWeightsId, kPskWeightRecordSize, file.weights.size());
  for (const PskFileWeight& w : file.weights) {
    PutF32LE(&out, w.weight);
    PutU32LE(&out, w.point);
    PutU32LE(&out, w.bone);
  }
  return out;
}

bool WritePskFile(const std::string& path, const PskFile& file) {
  std::vector<uint8_t> bytes = PskFileBytes(file);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
