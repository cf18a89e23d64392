/*
 * Serializes a PsaFile into ActorX chunks in fixed order: ANIMHEAD, BONENAMES, ANIMINFO, then
 * ANIMKEYS with every animation's keys back to back in animation order.
 */
#include "psa_writer.h"

#include <cstdio>

#include "le_bytes.h"

namespace {

const int32_t kBoneRecordSize = 120;
const int32_t kAnimationRecordSize = 168;
const int32_t kKeyRecordSize = 32;
const size_t kNameSize = 64;

}  // namespace

std::vector<uint8_t> PsaFileBytes(const PsaFile& file) {
  std::vector<uint8_t> out;
  PutActorXChunkHeader(&out, "ANIMHEAD", 0, 0);

  PutActorXChunkHeader(&out, "BONENAMES", kBoneRecordSize, static_cast<int32_t>(file.bones.size()));
  for (const std::string& bone : file.bones) {
    PutFixedText(&out, bone, kNameSize);
    // Each bone record is the 64-byte name followed by 56 zero bytes, 120 in all.
    PutZeros(&out, kBoneRecordSize - kNameSize);
  }

  PutActorXChunkHeader(&out, "ANIMINFO", kAnimationRecordSize, static_cast<int32_t>(file.animations.size()));
  size_t keyCount = 0;
  for (const PsaFileAnimation& animation : file.animations) {
    PutFixedText(&out, animation.name, kNameSize);
    PutFixedText(&out, "", kNameSize);  // group name
    // Every animation claims all bones of the file; the record fills 64 + 64 + 4 + 20 + 4 + 8 + 4
    // = 168 bytes.
    PutI32LE(&out, static_cast<int32_t>(file.bones.size()));
    PutZeros(&out, 16 + 4);
    PutF32LE(&out, animation.frameRate);
    PutZeros(&out, 8);
    PutI32LE(&out, animation.frameCount);
    // The ANIMKEYS count is the sum of the keys vectors' sizes, not frameCount times bone count,
    // so each keys vector has to hold exactly that many keys.
    keyCount += animation.keys.size();
  }

  PutActorXChunkHeader(&out, "ANIMKEYS", kKeyRecordSize, static_cast<int32_t>(keyCount));
  for (const PsaFileAnimation& animation : file.animations) {
    for (const PsaFileKey& key : animation.keys) {
      for (float v : key.position) PutF32LE(&out, v);
      for (float v : key.rotation) PutF32LE(&out, v);
      PutF32LE(&out, 1.0f / animation.frameRate);  // key time, unused by readers
    }
  }
  return out;
}

bool WritePsaFile(const std::string& path, const PsaFile& file) {
  std::vector<uint8_t> bytes = PsaFileBytes(file);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even when fwrite fell short, and either failure returns false.
  return std::fclose(f) == 0 && ok;
}
