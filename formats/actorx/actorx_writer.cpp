/*
 * Serialises PSK and PSA descriptions into little-endian ActorX chunk bytes and writes them to
 * disk. PskFileBytes emits the header chunk first, then passes each kind of the file's order, or
 * the default one, to PskChunkWriter, which appends each chunk header and its records to one
 * growing buffer and notes where each kind first starts. PsaFileBytes follows a fixed sequence
 * instead, placing the zero-filled other chunks in four slots. The Write functions build the whole
 * buffer before opening the file.
 */
#include "actorx_writer.h"

#include <cstdio>

#include "byte_order.h"

namespace om::actorx {

namespace {

using bytes::AppendF32LE;
using bytes::AppendI32LE;
using bytes::AppendU16LE;
using bytes::AppendU32LE;

void AppendZeros(std::vector<uint8_t>* out, size_t count) { out->insert(out->end(), count, 0); }

// A failed open, a short fwrite or a failed fclose, which may flush buffered bytes, each leave ok
// false; fclose runs even after a short write so the handle is released.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool* ok) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *ok = false;
    return;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  *ok = std::fclose(f) == 0 && written;
}

// Writes the header, then recordSize x recordCount zero bytes, the product formed in size_t: 68 x
// 3 gives 204 zeros.
void AppendOther(std::vector<uint8_t>* out, const FileOtherChunk& chunk) {
  AppendChunkHeader(out, chunk.id, static_cast<int32_t>(chunk.recordSize), static_cast<int32_t>(chunk.recordCount));
  AppendZeros(out, static_cast<size_t>(chunk.recordSize) * chunk.recordCount);
}

class PskChunkWriter {
 public:
  PskChunkWriter(const PskFile& file, std::vector<uint8_t>* out, PskChunkOffsets* offsets)
      : file_(file), out_(out), offsets_(offsets) {}

  void Write(PskChunk chunk) {
    // SIZE_MAX marks a kind not yet seen, so only the first header's offset is kept; it is the
    // buffer size before that header is appended.
    if (offsets_ && offsets_->chunk[chunk] == SIZE_MAX) offsets_->chunk[chunk] = out_->size();
    switch (chunk) {
      case kPskHeaderChunk:
        Begin(kPskHeaderId, 0, 0);
        break;
      case kPskPointChunk:
        Points(kPskPointsId, file_.points);
        break;
      case kPskWedgeChunk:
        Wedges();
        break;
      case kPskFaceChunk:
        Faces();
        break;
      case kPskMaterialChunk:
        Materials();
        break;
      case kPskBoneChunk:
        Bones();
        break;
      case kPskWeightChunk:
        Weights();
        break;
      case kPskNormalChunk:
        Points(kPskNormalsId, file_.normals);
        break;
      case kPskColorChunk:
        Colors();
        break;
      case kPskExtraUvChunk:
        ExtraUvs();
        break;
      case kPskMorphInfoChunk:
        Zeroed(kPskMorphInfoId.text, kPskMorphInfoRecordSize, file_.morphTargets);
        break;
      case kPskMorphDataChunk:
        Zeroed(kPskMorphDataId.text, kPskMorphDataRecordSize, file_.morphDeltas);
        break;
      case kPskOtherChunk:
        for (const FileOtherChunk& other : file_.others) AppendOther(out_, other);
        break;
      case kPskChunkCount:
        break;
    }
  }

 private:
  void Begin(ChunkId id, uint32_t recordSize, size_t count) {
    AppendChunkHeader(out_, id.text, static_cast<int32_t>(recordSize), static_cast<int32_t>(count));
  }

  void Zeroed(const std::string& id, uint32_t recordSize, uint32_t count) {
    AppendOther(out_, FileOtherChunk{id, recordSize, count});
  }

  void Points(ChunkId id, const std::vector<PskFilePoint>& points) {
    Begin(id, kPskPointRecordSize, points.size());
    for (const PskFilePoint& p : points) {
      AppendF32LE(out_, p.x);
      AppendF32LE(out_, p.y);
      AppendF32LE(out_, p.z);
    }
  }

  // Both layouts give 16-byte records: extended 4+4+4+4, classic 2 point + 2 padding + 4 u + 4 v +
  // 1 material + 3 zero bytes.
  void Wedges() {
    Begin(kPskWedgesId, kPskWedgeRecordSize, file_.wedges.size());
    for (const PskFileWedge& w : file_.wedges) {
      if (file_.wedgeLayout == PskWedgeLayout::kExtended) {
        AppendU32LE(out_, w.point);
        AppendF32LE(out_, w.u);
        AppendF32LE(out_, w.v);
        AppendU32LE(out_, w.material);
      } else {
        // Only the low 16 bits of the point survive: point 70000 is written as 4464.
        AppendU16LE(out_, static_cast<uint16_t>(w.point));
        AppendU16LE(out_, w.padding);
        AppendF32LE(out_, w.u);
        AppendF32LE(out_, w.v);
        out_->push_back(static_cast<uint8_t>(w.material));
        AppendZeros(out_, 3);
      }
    }
  }

  // FACE0000 records are 3x2 + 1 + 1 + 4 = 12 bytes and FACE3200 ones 3x4 + 1 + 1 + 4 = 18,
  // matching the record sizes announced.
  void Faces() {
    const bool wide = file_.faceLayout == PskFaceLayout::kWide;
    Begin(wide ? kPskWideFacesId : kPskFacesId, wide ? kPskWideFaceRecordSize : kPskFaceRecordSize, file_.faces.size());
    for (const PskFileFace& f : file_.faces) {
      for (uint32_t wedge : f.wedge) {
        if (wide) {
          AppendU32LE(out_, wedge);
        } else {
          AppendU16LE(out_, static_cast<uint16_t>(wedge));
        }
      }
      out_->push_back(f.material);
      out_->push_back(f.auxMaterial);
      AppendU32LE(out_, f.smoothing);
    }
  }

  void Materials() {
    Begin(kPskMaterialsId, kPskMaterialRecordSize, file_.materials.size());
    for (const std::string& name : file_.materials) {
      // The name takes 64 bytes, then 24 zeros stand for the unread int32s, 88 in all.
      AppendFixedText(out_, name, kNameSize);
      AppendZeros(out_, kPskMaterialRecordSize - kNameSize);
    }
  }

  void Bones() {
    Begin(kPskBonesId, kPskBoneRecordSize, file_.bones.size());
    for (const PskFileBone& b : file_.bones) {
      AppendFixedText(out_, b.name, kNameSize);
      // 8 zero bytes fill offsets 64 to 71 so the parent lands at 72; rotation and position then
      // end at 104, and 16 zeros complete the 120.
      AppendZeros(out_, kPskBoneParent - kNameSize);
      AppendI32LE(out_, b.parent);
      for (float r : b.rotation) AppendF32LE(out_, r);
      for (float p : b.position) AppendF32LE(out_, p);
      AppendZeros(out_, kPskBoneRecordSize - (kPskBonePosition + 12));
    }
  }

  void Weights() {
    Begin(kPskWeightsId, kPskWeightRecordSize, file_.weights.size());
    for (const PskFileWeight& w : file_.weights) {
      AppendF32LE(out_, w.weight);
      AppendU32LE(out_, w.point);
      AppendU32LE(out_, w.bone);
    }
  }

  void Colors() {
    Begin(kPskColorsId, kPskColorRecordSize, file_.colors.size());
    for (const PskFileColor& c : file_.colors) out_->insert(out_->end(), {c.r, c.g, c.b, c.a});
  }

  void ExtraUvs() {
    for (size_t set = 0; set < file_.extraUvs.size(); ++set) {
      // Each set becomes its own chunk named by its index, EXTRAUVS0, EXTRAUVS1 and so on; an
      // empty set still gets a header with count 0.
      std::string id = std::string(kPskExtraUvsId.text) + std::to_string(set);
      AppendChunkHeader(out_, id, kPskExtraUvRecordSize, static_cast<int32_t>(file_.extraUvs[set].size()));
      for (const PskFileUv& uv : file_.extraUvs[set]) {
        AppendF32LE(out_, uv.u);
        AppendF32LE(out_, uv.v);
      }
    }
  }

  const PskFile& file_;
  std::vector<uint8_t>* out_;
  PskChunkOffsets* offsets_;
};

// The header is written separately, so this starts with the other five classic chunks. The weight
// and morph chunks follow their flags even with zero counts; the optional chunks appear only when
// their data is not empty.
std::vector<PskChunk> DefaultOrder(const PskFile& file) {
  std::vector<PskChunk> order = {kPskPointChunk, kPskWedgeChunk, kPskFaceChunk, kPskMaterialChunk, kPskBoneChunk};
  if (file.weightChunk) order.push_back(kPskWeightChunk);
  if (!file.normals.empty()) order.push_back(kPskNormalChunk);
  if (!file.colors.empty()) order.push_back(kPskColorChunk);
  if (!file.extraUvs.empty()) order.push_back(kPskExtraUvChunk);
  if (file.morphChunks) {
    order.push_back(kPskMorphInfoChunk);
    order.push_back(kPskMorphDataChunk);
  }
  if (!file.others.empty()) order.push_back(kPskOtherChunk);
  return order;
}

}  // namespace

void AppendFixedText(std::vector<uint8_t>* out, const std::string& text, size_t width) {
  // At most width bytes are copied and the rest padded with NULs: Bone01 in 64 gives 6 bytes and
  // 58 zeros; a text of exactly width bytes keeps no NUL.
  size_t n = text.size() < width ? text.size() : width;
  out->insert(out->end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  AppendZeros(out, width - n);
}

void AppendChunkHeader(std::vector<uint8_t>* out, const std::string& id, int32_t recordSize, int32_t recordCount) {
  // 20 id bytes plus reserved, size and count as int32 make the 32-byte header.
  AppendFixedText(out, id, kChunkIdSize);
  AppendI32LE(out, 0);
  AppendI32LE(out, recordSize);
  AppendI32LE(out, recordCount);
}

std::vector<uint8_t> PskFileBytes(const PskFile& file, PskChunkOffsets* offsets) {
  if (offsets) {
    for (size_t& at : offsets->chunk) at = SIZE_MAX;
  }
  std::vector<uint8_t> out;
  PskChunkWriter writer(file, &out, offsets);
  writer.Write(kPskHeaderChunk);
  // The header always comes first, whatever the order says; an explicit order is followed as
  // given, so a kind listed twice is written twice.
  for (PskChunk chunk : file.order.empty() ? DefaultOrder(file) : file.order) writer.Write(chunk);
  return out;
}

bool WritePskFile(const std::string& path, const PskFile& file) {
  bool ok = false;
  // The whole file is built in memory before it is opened.
  WriteFile(path, PskFileBytes(file), &ok);
  return ok;
}

std::vector<uint8_t> PsaFileBytes(const PsaFile& file) {
  std::vector<uint8_t> out;
  AppendChunkHeader(&out, kPsaHeaderId.text, 0, 0);
  // Fixed sequence: header, bones, info, keys and optional scale keys, each slot of other chunks
  // after its named chunk, the after-keys ones after the scale keys.
  for (const FileOtherChunk& other : file.others[kPsaAfterHeader]) AppendOther(&out, other);

  AppendChunkHeader(&out, kPsaBonesId.text, kPsaBoneRecordSize, static_cast<int32_t>(file.bones.size()));
  for (const std::string& bone : file.bones) {
    AppendFixedText(&out, bone, kNameSize);
    AppendZeros(&out, kPsaBoneRecordSize - kNameSize);
  }
  for (const FileOtherChunk& other : file.others[kPsaAfterBones]) AppendOther(&out, other);

  AppendChunkHeader(&out, kPsaInfoId.text, kPsaInfoRecordSize, static_cast<int32_t>(file.animations.size()));
  // The key chunk is one flat run for all animations, so its count is the sum of every animation's
  // keys.
  size_t keyCount = 0;
  for (const PsaFileAnimation& animation : file.animations) {
    AppendFixedText(&out, animation.name, kNameSize);
    AppendFixedText(&out, "", kNameSize);  // group name
    AppendI32LE(&out, static_cast<int32_t>(file.bones.size()));
    // 20 zeros take offset 132 to the frame rate at 152; after it, 8 more reach the frame count at
    // 164, which ends the 168-byte record.
    AppendZeros(&out, kPsaInfoFrameRate - (kPsaInfoBoneCount + 4));
    AppendF32LE(&out, animation.frameRate);
    AppendZeros(&out, kPsaInfoFrameCount - (kPsaInfoFrameRate + 4));
    AppendI32LE(&out, animation.frameCount);
    keyCount += animation.keys.size();
  }
  for (const FileOtherChunk& other : file.others[kPsaAfterInfo]) AppendOther(&out, other);

  AppendChunkHeader(&out, kPsaKeysId.text, kPsaKeyRecordSize, static_cast<int32_t>(keyCount));
  for (const PsaFileAnimation& animation : file.animations) {
    for (const PsaFileKey& key : animation.keys) {
      for (float v : key.position) AppendF32LE(&out, v);
      for (float v : key.rotation) AppendF32LE(&out, v);
      // At 30 frames per second this writes about 0.0333 for every key.
      AppendF32LE(&out, 1.0f / animation.frameRate);  // key time, unused by readers
    }
  }
  if (!file.scaleKeys.empty()) {
    AppendChunkHeader(&out, kPsaScaleKeysId.text, kPsaScaleKeyRecordSize, static_cast<int32_t>(file.scaleKeys.size()));
    for (const PsaFileScaleKey& key : file.scaleKeys) {
      for (float v : key.scale) AppendF32LE(&out, v);
      AppendF32LE(&out, 0.0f);  // key time
    }
  }
  for (const FileOtherChunk& other : file.others[kPsaAfterKeys]) AppendOther(&out, other);
  return out;
}

bool WritePsaFile(const std::string& path, const PsaFile& file) {
  bool ok = false;
  WriteFile(path, PsaFileBytes(file), &ok);
  return ok;
}

}  // namespace om::actorx
