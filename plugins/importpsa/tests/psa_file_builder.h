// Builds ActorX PSA files for tests: a valid file by default, with every id,
// record size and count open to change so each format check can be provoked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

  Bytes Build() const {
    ByteBuilder out(false);
    Header(&out, headId, 0, 0);
    Header(&out, boneId, boneRecordSize, boneCountField.value_or(static_cast<int32_t>(bones.size())));
    for (const std::string& bone : bones) {
      Name(&out, bone);
      out.Zeros(120 - 64);
    }
    Header(&out, infoId, infoRecordSize, animationCountField.value_or(static_cast<int32_t>(animations.size())));
    for (const TestAnimation& animation : animations) {
      Name(&out, animation.name);
      out.Zeros(64).I32(animation.boneCount).Zeros(16 + 4).F32(animation.frameRate).Zeros(8).I32(animation.frameCount);
    }
    size_t keyCount = 0;
    for (const TestAnimation& animation : animations) keyCount += animation.keys.size();
    Header(&out, keyId, keyRecordSize, static_cast<int32_t>(keyCount));
    for (const TestAnimation& animation : animations) {
      for (const TestKey& key : animation.keys) {
        for (float v : key.position) out.F32(v);
        for (float v : key.rotation) out.F32(v);
        out.U32(0xCDCDCDCD);  // the unused time field
      }
    }
    return out.bytes();
  }

 private:
  static void Header(ByteBuilder* out, const std::string& id, int32_t size, int32_t count) {
    std::string padded = id.substr(0, 20);
    padded.resize(20, '\0');
    out->Text(padded).I32(0).I32(size).I32(count);
  }
  static void Name(ByteBuilder* out, const std::string& name) {
    std::string padded = name.substr(0, 64);
    padded.resize(64, '\0');
    out->Text(padded);
  }
};

// A key at the origin with the identity rotation, shifted by the arguments.
inline TestKey Key(float px, float py, float pz, float rx = 0, float ry = 0, float rz = 0, float rw = 1) {
  return TestKey{{px, py, pz}, {rx, ry, rz, rw}};
}
