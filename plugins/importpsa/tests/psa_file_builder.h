// Builds ActorX PSA files for tests: a valid file by default, with every id,
// record size and count open to change so each format check can be provoked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actorx_writer.h"
#include "byte_order.h"
#include "files.h"

struct TestKey {
  float position[3];
  float rotation[4];  // x, y, z, w as in the file
};

struct TestAnimation {
  std::string name;
  float frameRate = 30.0f;
  int32_t frameCount = 1;
  int32_t boneCount = 1;
  std::vector<TestKey> keys;  // written to ANIMKEYS after the keys of the animations before it
};

struct PsaFileBuilder {
  std::string headId = "ANIMHEAD";
  std::string boneId = "BONENAMES";
  std::string infoId = "ANIMINFO";
  std::string keyId = "ANIMKEYS";
  int32_t boneRecordSize = 120;
  int32_t infoRecordSize = 168;
  int32_t keyRecordSize = 32;
  std::optional<int32_t> boneCountField;       // default: bones.size()
  std::optional<int32_t> animationCountField;  // default: animations.size()
  std::vector<std::string> bones;
  std::vector<TestAnimation> animations;

  // Written with the ActorX writer's chunk and name helpers, in its layout.
  Bytes Build() const {
    namespace ax = om::actorx;
    using om::bytes::AppendF32LE;
    using om::bytes::AppendU32LE;
    Bytes out;
    ax::AppendChunkHeader(&out, headId, 0, 0);
    ax::AppendChunkHeader(&out, boneId, boneRecordSize, boneCountField.value_or(static_cast<int32_t>(bones.size())));
    for (const std::string& bone : bones) {
      ax::AppendFixedText(&out, bone, ax::kNameSize);
      out.resize(out.size() + ax::kPsaBoneRecordSize - ax::kNameSize);
    }
    ax::AppendChunkHeader(&out, infoId, infoRecordSize,
                          animationCountField.value_or(static_cast<int32_t>(animations.size())));
    for (const TestAnimation& animation : animations) {
      Bytes record;
      ax::AppendFixedText(&record, animation.name, ax::kNameSize);  // the name comes first
      record.resize(ax::kPsaInfoRecordSize);
      om::bytes::StoreU32LE(&record[ax::kPsaInfoBoneCount], static_cast<uint32_t>(animation.boneCount));
      om::bytes::StoreF32LE(&record[ax::kPsaInfoFrameRate], animation.frameRate);
      om::bytes::StoreU32LE(&record[ax::kPsaInfoFrameCount], static_cast<uint32_t>(animation.frameCount));
      out.insert(out.end(), record.begin(), record.end());
    }
    size_t keyCount = 0;
    for (const TestAnimation& animation : animations) keyCount += animation.keys.size();
    ax::AppendChunkHeader(&out, keyId, keyRecordSize, static_cast<int32_t>(keyCount));
    for (const TestAnimation& animation : animations) {
      for (const TestKey& key : animation.keys) {
        for (float v : key.position) AppendF32LE(&out, v);
        for (float v : key.rotation) AppendF32LE(&out, v);
        AppendU32LE(&out, 0xCDCDCDCD);  // the unused time field
      }
    }
    return out;
  }
};
// A key at the origin with the identity rotation, shifted by the arguments.
inline TestKey Key(float px, float py, float pz, float rx = 0, float ry = 0, float rz = 0, float rw = 1) {
  return TestKey{{px, py, pz}, {rx, ry, rz, rw}};
}
