// Writes ActorX PSA animation files from a plain description: the example
// generator and the benchmark input generator build their files here. Keys
// are in the file's own convention (no sign conversion); ignored record fields
// are written as zeros.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PsaFileKey {
  float position[3];  // x, y, z relative to the parent
  float rotation[4];  // x, y, z, w
};

struct PsaFileAnimation {
  std::string name;
  float frameRate;
  int32_t frameCount;
  std::vector<PsaFileKey> keys;  // frameCount x bone count: frame by frame, bone by bone within a frame
};

struct PsaFile {
  std::vector<std::string> bones;
  std::vector<PsaFileAnimation> animations;
};

std::vector<uint8_t> PsaFileBytes(const PsaFile& file);

// Writes the file; false when it cannot be written.
bool WritePsaFile(const std::string& path, const PsaFile& file);
