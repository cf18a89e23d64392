#include "psa_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actorx_directory.h"

namespace {

namespace ax = om::actorx;
using om::bytes::LoadF32LE;
using om::bytes::LoadI32LE;

// The chunks of a PSA file, in the one order they must come in.
enum PsaKind { kHead, kBones, kInfo, kKeys, kKindCount };

const ax::ChunkId kIds[kKindCount] = {ax::kPsaHeaderId, ax::kPsaBonesId, ax::kPsaInfoId, ax::kPsaKeysId};
const int kIdCodes[kKindCount] = {kPsaBadHeadId, kPsaBadBoneId, kPsaBadInfoId, kPsaBadKeyId};

// What the directory pass found: each chunk up to the first it could not
// find, the unknown chunks it stepped over before each, and the fault that
// stopped it while it looked for chunk `found` (when `failed`).
struct Directory {
  ax::ChunkEntry chunk[kKindCount];
  uint32_t found = 0;
  std::vector<std::string> skipped[kKindCount];
  bool failed = false;
  ax::ReadError fault;
};

// The id a fault names when it concerns no chunk header that could be read.
const char kNoId[ax::kChunkIdSize + 1] = {};

bool IsKnownId(const ax::ChunkHeader& header) {
  for (ax::ChunkId id : {ax::kPsaHeaderId, ax::kPsaBonesId, ax::kPsaInfoId, ax::kPsaKeysId, ax::kPsaScaleKeysId}) {
    if (ax::IdMatches(&header, id)) return true;
  }
  return false;
}

std::string SkippedText(const ax::ChunkEntry& entry, const char* why) {
  return ax::Text("chunk %u %s with %d record%s skipped: %s", entry.number,
                  ax::PrintableId(entry.header.chunkId).c_str(), entry.header.dataCount,
                  entry.header.dataCount == 1 ? "" : "s", why);
}

// Pass 1: the chunk headers, in the fixed order. The file header must come
// first; after it, chunks of unknown kinds are stepped over (each noted for
// a warning), and a known chunk out of its place fails with the expected
// chunk's id code, as does a file that ends where the chunk should start. The
// records of the bone names and the animations are stepped over when their
// header describes records that fit; otherwise the walk stops there, since
// the validation refuses that chunk before it needs anything further. The
// walk stops at the keys header: what follows the keys depends on how many
// the animations use.
void DirectoryPass(ax::ChunkWalk* walk, Directory* d) {
  // `last` is the chunk read most recently: the faults name it, as the walk did.
  ax::ChunkEntry last = {};
  for (uint32_t kind = 0; kind < kKindCount; ++kind) {
    const ax::ChunkId expected = kIds[kind];
    for (;;) {
      if (walk->Count() != 0 && walk->Remaining() == 0) {
        d->failed = true;
        ax::Fail(&d->fault, ax::Failure::kParse, kIdCodes[kind], walk->Count(), kNoId, -1, walk->Position(),
                 ax::Text("the file has no %s chunk", expected.text));
        return;
      }
      ax::ChunkEntry entry;
      if (!walk->Next(&entry)) {
        d->failed = true;
        ax::Fail(&d->fault, ax::Failure::kLoad, 0, entry.number, kNoId, -1, entry.start,
                 ax::Text("chunk %u: the file ends inside its header at byte %llu", entry.number,
                          static_cast<unsigned long long>(entry.start)));
        return;
      }
      last = entry;
      if (ax::IdMatches(&entry.header, expected)) break;
      const std::string id = ax::PrintableId(entry.header.chunkId);
      if (entry.number == 1 || IsKnownId(entry.header)) {
        d->failed = true;
        ax::Fail(&d->fault, ax::Failure::kParse, kIdCodes[kind], entry.number, entry.header.chunkId, -1, entry.start,
                 ax::Text("chunk %u is %s, expected %s", entry.number, id.c_str(), expected.text));
        return;
      }
      if (!walk->StepAnnounced(entry)) {
        d->failed = true;
        ax::Fail(&d->fault, ax::Failure::kLoad, 0, entry.number, entry.header.chunkId, -1, entry.start,
                 ax::Text("chunk %u %s announces %d records of %d bytes each, but the file ends %llu bytes after "
                          "its header",
                          entry.number, id.c_str(), entry.header.dataCount, entry.header.dataSize,
                          static_cast<unsigned long long>(walk->Remaining())));
        return;
      }
      d->skipped[kind].push_back(SkippedText(entry, "unknown chunk"));
    }
    d->chunk[kind] = last;
    d->found = kind + 1;
    const ax::ChunkHeader& header = last.header;
    if (kind == kBones || kind == kInfo) {
      const uint32_t recordSize = kind == kBones ? ax::kPsaBoneRecordSize : ax::kPsaInfoRecordSize;
      if (header.dataSize != static_cast<int32_t>(recordSize) || !walk->StepAnnounced(last)) return;
    }
  }
}

// Passes 2 and 3 over the directory: every check in the order the file is
// laid out (each chunk's id, record size and count, then each animation
// record, then the keys of each animation), then the parse of the records
// into the arrays and the keys' rotations into the project's convention. The
// warnings of the unknown chunks before each chunk are given out as the
// checks reach that chunk.
class PsaReader {
 public:
  PsaReader(const uint8_t* bytes, uint64_t size, PsaData* data, ax::ReadError* error,
            std::vector<std::string>* warnings)
      : bytes_(bytes), size_(size), walk_(bytes, size), data_(data), error_(error), warnings_(warnings) {}

  bool Read() {
    DirectoryPass(&walk_, &d_);
    return Validate() && Parse();
  }

 private:
  // A fault of the chunk of `kind`.
  bool Fail(PsaKind kind, ax::Failure failure, int code, int64_t record, uint64_t offset, std::string reason) {
    const ax::ChunkEntry& chunk = d_.chunk[kind];
    return ax::Fail(error_, failure, code, chunk.number, chunk.header.chunkId, record, offset, std::move(reason));
  }

  std::string Id(PsaKind kind) const { return ax::PrintableId(d_.chunk[kind].header.chunkId); }

  // The warnings of the chunks stepped over before the chunk of `kind`, then
  // that chunk, or the fault that kept the directory pass from finding it.
  bool Reach(PsaKind kind) {
    for (std::string& warning : d_.skipped[kind]) warnings_->push_back(std::move(warning));
    if (d_.found > static_cast<uint32_t>(kind)) return true;
    *error_ = d_.fault;
    return false;
  }

  bool CheckSize(PsaKind kind, uint32_t recordSize, int sizeCode) {
    const ax::ChunkEntry& chunk = d_.chunk[kind];
    if (chunk.header.dataSize == static_cast<int32_t>(recordSize)) return true;
    return Fail(kind, ax::Failure::kParse, sizeCode, -1, chunk.start,
                ax::Text("chunk %u %s has records of %d bytes, expected %u", chunk.number, Id(kind).c_str(),
                         chunk.header.dataSize, recordSize));
  }

  // Bytes of the file behind `offset`.
  uint64_t After(uint64_t offset) const { return size_ - offset; }

  bool ShortFile(PsaKind kind, uint64_t needed, uint64_t remaining) {
    const ax::ChunkEntry& chunk = d_.chunk[kind];
    return Fail(kind, ax::Failure::kLoad, 0, -1, chunk.start,
                ax::Text("chunk %u %s needs %llu bytes of records, but the file ends %llu bytes after its header",
                         chunk.number, Id(kind).c_str(), static_cast<unsigned long long>(needed),
                         static_cast<unsigned long long>(remaining)));
  }

  // A negative count is an allocation failure of the chunk; a count whose
  // records cannot fit in what remains fails as a short file.
  bool CheckCount(PsaKind kind, uint32_t recordSize, int allocationCode) {
    const ax::ChunkEntry& chunk = d_.chunk[kind];
    const int32_t count = chunk.header.dataCount;
    if (count < 0) {
      return Fail(kind, ax::Failure::kParse, allocationCode, -1, chunk.start,
                  ax::Text("chunk %u %s has a negative record count %d", chunk.number, Id(kind).c_str(), count));
    }
    const uint64_t remaining = After(chunk.records);
    if (static_cast<uint64_t>(count) * recordSize > remaining) {
      return ShortFile(kind, uint64_t(count) * recordSize, remaining);
    }
    return true;
  }

  // "chunk 4 ANIMINFO record 2", naming an animation record.
  std::string RecordPlace(uint32_t index) const {
    return "chunk " + std::to_string(d_.chunk[kInfo].number) + " " + Id(kInfo) + " record " + std::to_string(index);
  }

  // One animation record. The keys of all animations so far must fit in the
  // bytes behind the record, so a file cannot make the reader allocate more
  // than its own size in keys.
  bool CheckAnimation(uint32_t index, uint32_t boneCount) {
    const uint64_t at = d_.chunk[kInfo].records + uint64_t{index} * ax::kPsaInfoRecordSize;
    const uint8_t* r = bytes_ + at;
    const int32_t animationBones = LoadI32LE(r + ax::kPsaInfoBoneCount);
    const float frameRate = LoadF32LE(r + ax::kPsaInfoFrameRate);
    const int32_t frameCount = LoadI32LE(r + ax::kPsaInfoFrameCount);
    const std::string where = RecordPlace(index);
    if (frameRate == 0.0f) {
      return Fail(kInfo, ax::Failure::kParse, kPsaZeroFrameRate, index, at,
                  ax::Text("%s: the frame rate is 0", where.c_str()));
    }
    if (animationBones < 0 || static_cast<uint32_t>(animationBones) != boneCount) {
      return Fail(kInfo, ax::Failure::kParse, kPsaBoneCountMismatch, index, at,
                  ax::Text("%s: the animation has %d bones, BONENAMES %u", where.c_str(), animationBones, boneCount));
    }
    if (frameCount <= 0) {
      return Fail(kInfo, ax::Failure::kParse, kPsaNoFrames, index, at,
                  ax::Text("%s: the frame count %d is not above 0", where.c_str(), frameCount));
    }
    // Both factors are below 2^31, so the product cannot wrap in 64 bits.
    const uint64_t keyCount = uint64_t(static_cast<uint32_t>(frameCount)) * boneCount;
    if (keyCount > SIZE_MAX / sizeof(PsaKey)) {
      return Fail(kInfo, ax::Failure::kParse, kPsaKeyAllocation, index, at,
                  ax::Text("%s: no memory for %llu keys", where.c_str(), static_cast<unsigned long long>(keyCount)));
    }
    claimedKeys_ += keyCount;
    if (claimedKeys_ > After(at + ax::kPsaInfoRecordSize) / ax::kPsaKeyRecordSize) {
      return Fail(kInfo, ax::Failure::kLoad, 0, index, at,
                  ax::Text("%s: its %llu keys do not fit in the rest of the file", where.c_str(),
                           static_cast<unsigned long long>(keyCount)));
    }
    keyCounts_.push_back(keyCount);
    return true;
  }

  // Pass 3 (before the parse, so nothing is allocated for a file that is refused).
  bool Validate() {
    if (!Reach(kHead) || !Reach(kBones) || !CheckSize(kBones, ax::kPsaBoneRecordSize, kPsaBadBoneSize) ||
        !CheckCount(kBones, ax::kPsaBoneRecordSize, kPsaBoneAllocation)) {
      return false;
    }
    const uint32_t boneCount = static_cast<uint32_t>(d_.chunk[kBones].header.dataCount);
    if (!Reach(kInfo) || !CheckSize(kInfo, ax::kPsaInfoRecordSize, kPsaBadInfoSize)) return false;
    const ax::ChunkEntry& info = d_.chunk[kInfo];
    if (info.header.dataCount == 0) {
      return Fail(kInfo, ax::Failure::kParse, kPsaNoAnimations, -1, info.start,
                  ax::Text("chunk %u %s holds no animation", info.number, Id(kInfo).c_str()));
    }
    if (!CheckCount(kInfo, ax::kPsaInfoRecordSize, kPsaAnimationAllocation)) return false;
    const uint32_t animationCount = static_cast<uint32_t>(info.header.dataCount);
    for (uint32_t a = 0; a < animationCount; ++a) {
      if (!CheckAnimation(a, boneCount)) return false;
    }
    // The keys of every animation, one after the other; the header's count is
    // not used: each animation takes frame count x bone count keys.
    if (!Reach(kKeys) || !CheckSize(kKeys, ax::kPsaKeyRecordSize, kPsaBadKeySize)) return false;
    uint64_t used = 0;
    for (uint64_t keyCount : keyCounts_) {
      const uint64_t remaining = After(d_.chunk[kKeys].records + used * ax::kPsaKeyRecordSize);
      if (keyCount > remaining / ax::kPsaKeyRecordSize) {
        return ShortFile(kKeys, keyCount * ax::kPsaKeyRecordSize, remaining);
      }
      used += keyCount;
    }
    return true;
  }

  // A failed allocation of the chunk of `kind`.
  bool NoMemory(PsaKind kind, int code) {
    const ax::ChunkEntry& chunk = d_.chunk[kind];
    return Fail(kind, ax::Failure::kParse, code, -1, chunk.start,
                ax::Text("chunk %u %s: no memory for %d records", chunk.number, Id(kind).c_str(),
                         chunk.header.dataCount));
  }

  // Turns an ActorX rotation into the project's convention: w >= 0, and the
  // conjugate for every bone but the root, whose y alone is negated.
  static void ConvertRotation(float rotation[4], bool isRoot) {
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

  // Pass 2: the checked records into the arrays (zeroed where they are calloc'ed).
  bool Parse() {
    const ax::ChunkEntry& bones = d_.chunk[kBones];
    data_->boneCount = static_cast<uint32_t>(bones.header.dataCount);
    if (data_->boneCount != 0) {
      data_->boneNames = static_cast<PsaBoneName*>(std::calloc(data_->boneCount, sizeof(PsaBoneName)));
      if (!data_->boneNames) return NoMemory(kBones, kPsaBoneAllocation);
    }
    for (uint32_t b = 0; b < data_->boneCount; ++b) {
      ax::CopyTrimmedName(bytes_ + bones.records + uint64_t{b} * ax::kPsaBoneRecordSize + ax::kPsaBoneName,
                   data_->boneNames[b].text, ax::kNameSize);
    }

    const ax::ChunkEntry& info = d_.chunk[kInfo];
    data_->animationCount = static_cast<uint32_t>(info.header.dataCount);
    data_->animations = static_cast<PsaAnimation*>(std::calloc(data_->animationCount, sizeof(PsaAnimation)));
    if (!data_->animations) return NoMemory(kInfo, kPsaAnimationAllocation);
    for (uint32_t a = 0; a < data_->animationCount; ++a) {
      const uint64_t at = info.records + uint64_t{a} * ax::kPsaInfoRecordSize;
      const uint8_t* r = bytes_ + at;
      PsaAnimation* animation = &data_->animations[a];
      ax::CopyTrimmedName(r + ax::kPsaInfoName, animation->name, ax::kNameSize);
      animation->frameRate = LoadF32LE(r + ax::kPsaInfoFrameRate);
      animation->frameCount = static_cast<uint32_t>(LoadI32LE(r + ax::kPsaInfoFrameCount));
      const uint64_t keyCount = keyCounts_[a];
      if (keyCount == 0) continue;
      animation->keys = static_cast<PsaKey*>(std::malloc(static_cast<size_t>(keyCount) * sizeof(PsaKey)));
      if (!animation->keys) {
        return Fail(kInfo, ax::Failure::kParse, kPsaKeyAllocation, a, at,
                    ax::Text("%s: no memory for %llu keys", RecordPlace(a).c_str(),
                             static_cast<unsigned long long>(keyCount)));
      }
    }

    const uint8_t* r = bytes_ + d_.chunk[kKeys].records;
    uint64_t used = 0;
    for (uint32_t a = 0; a < data_->animationCount; ++a) {
      PsaAnimation* animation = &data_->animations[a];
      for (uint64_t k = 0; k < keyCounts_[a]; ++k, r += ax::kPsaKeyRecordSize) {
        PsaKey* key = &animation->keys[k];
        for (int i = 0; i < 3; ++i) key->position[i] = LoadF32LE(r + ax::kPsaKeyPosition + 4 * i);
        for (int i = 0; i < 4; ++i) key->rotation[i] = LoadF32LE(r + ax::kPsaKeyRotation + 4 * i);
        ConvertRotation(key->rotation, k % data_->boneCount == 0);
      }
      used += keyCounts_[a];
    }
    walk_.Step(used * ax::kPsaKeyRecordSize);
    Trailer(used);
    return true;
  }

  // What follows the keys: the keys the animations did not use, scale keys
  // (checked only for a scale other than 1, which is then ignored with one
  // warning) and chunks of other kinds, skipped with a warning. Nothing here
  // fails the read: bytes that do not form a whole chunk are ignored.
  void Trailer(uint64_t keysUsed) {
    const int32_t keyCount = d_.chunk[kKeys].header.dataCount;
    if (keyCount > 0 && static_cast<uint64_t>(keyCount) > keysUsed) {
      if (!walk_.Step((static_cast<uint64_t>(keyCount) - keysUsed) * ax::kPsaKeyRecordSize)) return;
    }
    bool scaleWarned = false;
    while (walk_.Remaining() >= ax::kChunkHeaderSize) {
      ax::ChunkEntry entry;
      walk_.Next(&entry);
      if (!walk_.StepAnnounced(entry)) {
        warnings_->push_back(
            ax::Text("chunk %u %s at byte %llu runs past the end of the file; the rest of the file "
                     "is ignored",
                     entry.number, ax::PrintableId(entry.header.chunkId).c_str(),
                     static_cast<unsigned long long>(entry.start)));
        return;
      }
      if (!ax::IdMatches(&entry.header, ax::kPsaScaleKeysId) ||
          entry.header.dataSize != int32_t{ax::kPsaScaleKeyRecordSize}) {
        warnings_->push_back(SkippedText(entry, "unknown chunk"));
        continue;
      }
      for (int32_t k = 0; k < entry.header.dataCount && !scaleWarned; ++k) {
        const uint8_t* s = bytes_ + entry.records + uint64_t(k) * ax::kPsaScaleKeyRecordSize;
        for (int i = 0; i < 3; ++i) {
          if (LoadF32LE(s + ax::kPsaScaleKeyScale + 4 * i) != 1.0f) scaleWarned = true;
        }
        if (scaleWarned) {
          warnings_->push_back(ax::Text("chunk %u %s record %d: scale keys other than 1 are ignored", entry.number,
                                        ax::PrintableId(entry.header.chunkId).c_str(), k));
        }
      }
    }
  }

  const uint8_t* bytes_;
  uint64_t size_;
  ax::ChunkWalk walk_;
  Directory d_;
  PsaData* data_;
  ax::ReadError* error_;
  std::vector<std::string>* warnings_;
  uint64_t claimedKeys_ = 0;
  std::vector<uint64_t> keyCounts_;  // frame count x bone count of each animation, once checked
};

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

bool ReadPsa(const uint8_t* bytes, uint64_t size, PsaData* data, om::actorx::ReadError* error,
             std::vector<std::string>* warnings) {
  PsaReader reader(bytes, size, data, error, warnings);
  if (reader.Read()) return true;
  ReleasePsa(data);
  return false;
}
