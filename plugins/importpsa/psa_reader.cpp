#include "psa_reader.h"

#include <cstdlib>
#include <cstring>

#include "om_actorx.h"
#include "om_fatal.h"

namespace {

[[noreturn]] void FailLoad() { OmFatal("PSA load failed\n"); }
[[noreturn]] void FailParse(PsaParseFailure code) { OmFatal("PSA parse failed: %i\n", static_cast<int>(code)); }

void ReadHeader(ActorXCursor* cursor, ActorXChunkHeader* header) {
  if (!ActorXReadChunkHeader(cursor, header)) FailLoad();
}

void Skip(ActorXCursor* cursor, uint64_t count) {
  if (!ActorXSkip(cursor, count)) FailLoad();
}

int32_t TakeInt32(ActorXCursor* cursor) {
  int32_t value;
  if (!ActorXReadInt32(cursor, &value)) FailLoad();
  return value;
}

float TakeFloat(ActorXCursor* cursor) {
  float value;
  if (!ActorXReadFloat(cursor, &value)) FailLoad();
  return value;
}

void TakeName(ActorXCursor* cursor, char* out) {
  if (!ActorXReadName(cursor, out, kPsaNameSize)) FailLoad();
}

// Allocates `count` records of `recordSize` bytes (zeroed) for a chunk whose
// records are still to be read. A negative count is an allocation failure of
// the chunk; a count whose records cannot fit in what remains fails as a short
// file before anything is allocated.
void* AllocateRecords(const ActorXCursor* cursor, int32_t count, uint32_t fileRecordSize, size_t memoryRecordSize,
                      PsaParseFailure allocationFailure) {
  if (count < 0) FailParse(allocationFailure);
  if (!ActorXRecordsFit(cursor, count, fileRecordSize)) FailLoad();
  if (count == 0) return nullptr;
  void* records = std::calloc(static_cast<size_t>(count), memoryRecordSize);
  if (!records) FailParse(allocationFailure);
  return records;
}

void ReadBoneNames(ActorXCursor* cursor, PsaData* data) {
  ActorXChunkHeader header;
  ReadHeader(cursor, &header);
  if (!ActorXChunkIdMatches(&header, "BONENAMES", 9)) FailParse(kPsaBadBoneId);
  if (header.dataSize != static_cast<int32_t>(kPsaBoneRecordSize)) FailParse(kPsaBadBoneSize);
  data->boneNames = static_cast<PsaBoneName*>(
      AllocateRecords(cursor, header.dataCount, kPsaBoneRecordSize, sizeof(PsaBoneName), kPsaBoneAllocation));
  data->boneCount = static_cast<uint32_t>(header.dataCount);
  for (uint32_t b = 0; b < data->boneCount; ++b) {
    TakeName(cursor, data->boneNames[b].text);
    Skip(cursor, kPsaBoneRecordSize - kPsaNameSize);
  }
}

// Reads one 168-byte animation record, checks it and allocates its keys.
// `claimedKeys` sums the keys of all animations so far: together they must fit
// in the bytes that remain, so a file cannot make the reader allocate more
// than its own size in keys.
void ReadAnimationRecord(ActorXCursor* cursor, uint32_t boneCount, uint64_t* claimedKeys, PsaAnimation* animation) {
  char name[kPsaNameSize + 1];
  TakeName(cursor, name);
  Skip(cursor, 64);
  int32_t animationBones = TakeInt32(cursor);
  Skip(cursor, 16 + 4);
  float frameRate = TakeFloat(cursor);
  Skip(cursor, 8);
  int32_t frameCount = TakeInt32(cursor);

  if (frameRate == 0.0f) FailParse(kPsaZeroFrameRate);
  if (animationBones < 0 || static_cast<uint32_t>(animationBones) != boneCount) FailParse(kPsaBoneCountMismatch);
  if (frameCount <= 0) FailParse(kPsaNoFrames);
  std::memcpy(animation->name, name, sizeof name);
  animation->frameRate = frameRate;
  animation->frameCount = static_cast<uint32_t>(frameCount);

  // Both factors are below 2^31, so the product cannot wrap in 64 bits.
  uint64_t keyCount = uint64_t{animation->frameCount} * boneCount;
  if (keyCount > SIZE_MAX / sizeof(PsaKey)) FailParse(kPsaKeyAllocation);
  *claimedKeys += keyCount;
  if (*claimedKeys > cursor->remaining / kPsaKeyRecordSize) FailLoad();
  if (keyCount == 0) return;
  animation->keys = static_cast<PsaKey*>(std::malloc(static_cast<size_t>(keyCount) * sizeof(PsaKey)));
  if (!animation->keys) FailParse(kPsaKeyAllocation);
}

void ReadAnimationInfo(ActorXCursor* cursor, PsaData* data) {
  ActorXChunkHeader header;
  ReadHeader(cursor, &header);
  if (!ActorXChunkIdMatches(&header, "ANIMINFO", 8)) FailParse(kPsaBadInfoId);
  if (header.dataSize != static_cast<int32_t>(kPsaAnimationRecordSize)) FailParse(kPsaBadInfoSize);
  if (header.dataCount == 0) FailParse(kPsaNoAnimations);
  data->animations = static_cast<PsaAnimation*>(AllocateRecords(cursor, header.dataCount, kPsaAnimationRecordSize,
                                                                sizeof(PsaAnimation), kPsaAnimationAllocation));
  data->animationCount = static_cast<uint32_t>(header.dataCount);
  uint64_t claimedKeys = 0;
  for (uint32_t a = 0; a < data->animationCount; ++a) {
    ReadAnimationRecord(cursor, data->boneCount, &claimedKeys, &data->animations[a]);
  }
}

// Turns an ActorX rotation into the project's convention: w >= 0, and the
// conjugate for every bone but the root, whose y alone is negated.
void ConvertRotation(float rotation[4], bool isRoot) {
  if (rotation[3] < 0.0f) {
    for (int i = 0; i < 4; ++i) rotation[i] = -rotation[i];
  }
  if (isRoot) {
    rotation[1] = -rotation[1];
  } else {
    rotation[0] = -rotation[0];
    rotation[1] = -rotation[1];
    rotation[2] = -rotation[2];
  }
}

void ReadKeys(ActorXCursor* cursor, uint32_t boneCount, PsaAnimation* animation) {
  uint64_t keyCount = uint64_t{animation->frameCount} * boneCount;
  if (keyCount > cursor->remaining / kPsaKeyRecordSize) FailLoad();
  for (uint64_t k = 0; k < keyCount; ++k) {
    PsaKey* key = &animation->keys[k];
    for (int i = 0; i < 3; ++i) key->position[i] = TakeFloat(cursor);
    for (int i = 0; i < 4; ++i) key->rotation[i] = TakeFloat(cursor);
    Skip(cursor, 4);
    ConvertRotation(key->rotation, k % boneCount == 0);
  }
}

}  // namespace

PsaData::~PsaData() { ReleasePsa(this); }

void ReleasePsa(PsaData* data) {
  for (uint32_t a = 0; a < data->animationCount; ++a) std::free(data->animations[a].keys);
  std::free(data->animations);
  std::free(data->boneNames);
  data->animations = nullptr;
  data->animationCount = 0;
  data->boneNames = nullptr;
  data->boneCount = 0;
}

void ReadPsa(const uint8_t* bytes, uint64_t size, PsaData* data) {
  ActorXCursor cursor = ActorXStart(bytes, size);
  ActorXChunkHeader header;
  ReadHeader(&cursor, &header);
  if (!ActorXChunkIdMatches(&header, "ANIMHEAD", 8)) FailParse(kPsaBadHeadId);
  ReadBoneNames(&cursor, data);
  ReadAnimationInfo(&cursor, data);
  ReadHeader(&cursor, &header);
  if (!ActorXChunkIdMatches(&header, "ANIMKEYS", 8)) FailParse(kPsaBadKeyId);
  if (header.dataSize != static_cast<int32_t>(kPsaKeyRecordSize)) FailParse(kPsaBadKeySize);
  for (uint32_t a = 0; a < data->animationCount; ++a) ReadKeys(&cursor, data->boneCount, &data->animations[a]);
}
