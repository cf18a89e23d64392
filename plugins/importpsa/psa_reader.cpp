#include "psa_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace ax = om::actorx;
using om::bytes::LoadF32LE;
using om::bytes::LoadI32LE;

// Walks the file once, front to back. Every step returns false after filling
// the error, so the first fault ends the read.
class PsaReader {
 public:
  PsaReader(const uint8_t* bytes, uint64_t size, PsaData* data, ax::ReadError* error)
      : cursor_(ax::Start(bytes, size)), data_(data), error_(error) {}

  bool Read() { return Header() && BoneNames() && AnimationInfo() && Keys(); }

  void SetWarnings(std::vector<std::string>* warnings) { warnings_ = warnings; }

 private:
  bool Fail(ax::Failure failure, int code, int64_t record, uint64_t offset, std::string reason) {
    return ax::Fail(error_, failure, code, chunkNumber_, header_.chunkId, record, offset, std::move(reason));
  }

  std::string Id() const { return ax::PrintableId(header_.chunkId); }

  bool IsKnownId() const {
    for (ax::ChunkId id : {ax::kPsaHeaderId, ax::kPsaBonesId, ax::kPsaInfoId, ax::kPsaKeysId, ax::kPsaScaleKeysId}) {
      if (ax::IdMatches(&header_, id)) return true;
    }
    return false;
  }

  // Reads the next chunk header. False (the error filled) when the file ends inside it.
  bool ReadHeader() {
    const uint64_t at = ax::Offset(&cursor_);
    ++chunkNumber_;
    std::memset(&header_, 0, sizeof header_);
    if (!ax::ReadChunkHeader(&cursor_, &header_)) {
      std::memset(&header_, 0, sizeof header_);
      return Fail(ax::Failure::kLoad, 0, -1, at,
                  ax::Text("chunk %u: the file ends inside its header at byte %llu", chunkNumber_,
                           static_cast<unsigned long long>(at)));
    }
    chunkStart_ = at;
    return true;
  }

  // Steps over the records of the chunk just read. False when they run past the end.
  bool SkipRecords() {
    const uint64_t bytes = static_cast<uint64_t>(header_.dataSize) * static_cast<uint64_t>(header_.dataCount);
    if (header_.dataSize < 0 || header_.dataCount < 0 || bytes > cursor_.remaining) return false;
    ax::Skip(&cursor_, bytes);
    return true;
  }

  void WarnSkipped(const char* why) {
    warnings_->push_back(ax::Text("chunk %u %s with %d record%s skipped: %s", chunkNumber_, Id().c_str(),
                                  header_.dataCount, header_.dataCount == 1 ? "" : "s", why));
  }

  // Reads chunk headers up to the one expected next. The file header must
  // come first; after it, chunks of unknown kinds are stepped over with a
  // warning, and a known chunk out of its place fails with the expected
  // chunk's id code, as does a file that ends where the chunk should start.
  bool NextChunk(ax::ChunkId expected, int idCode) {
    for (;;) {
      if (chunkNumber_ != 0 && cursor_.remaining == 0) {
        std::memset(&header_, 0, sizeof header_);
        return Fail(ax::Failure::kParse, idCode, -1, ax::Offset(&cursor_),
                    ax::Text("the file has no %s chunk", expected.text));
      }
      if (!ReadHeader()) return false;
      if (ax::IdMatches(&header_, expected)) return true;
      if (chunkNumber_ == 1 || IsKnownId()) {
        return Fail(ax::Failure::kParse, idCode, -1, chunkStart_,
                    ax::Text("chunk %u is %s, expected %s", chunkNumber_, Id().c_str(), expected.text));
      }
      if (!SkipRecords()) {
        return Fail(ax::Failure::kLoad, 0, -1, chunkStart_,
                    ax::Text("chunk %u %s announces %d records of %d bytes each, but the file ends %llu bytes after "
                             "its header",
                             chunkNumber_, Id().c_str(), header_.dataCount, header_.dataSize,
                             static_cast<unsigned long long>(cursor_.remaining)));
      }
      WarnSkipped("unknown chunk");
    }
  }

  // What follows the keys: the keys the animations did not use, scale keys
  // (checked only for a scale other than 1, which is then ignored with one
  // warning) and chunks of other kinds, skipped with a warning. Nothing here
  // fails the read: bytes that do not form a whole chunk are ignored.
  void Trailer(uint64_t keysUsed) {
    if (header_.dataCount > 0 && static_cast<uint64_t>(header_.dataCount) > keysUsed) {
      const uint64_t extra = (static_cast<uint64_t>(header_.dataCount) - keysUsed) * ax::kPsaKeyRecordSize;
      if (extra > cursor_.remaining) return;
      ax::Skip(&cursor_, extra);
    }
    bool scaleWarned = false;
    while (cursor_.remaining >= ax::kChunkHeaderSize) {
      ReadHeader();
      const uint8_t* records = cursor_.position;
      if (!SkipRecords()) {
        warnings_->push_back(
            ax::Text("chunk %u %s at byte %llu runs past the end of the file; the rest of the file "
                     "is ignored",
                     chunkNumber_, Id().c_str(), static_cast<unsigned long long>(chunkStart_)));
        return;
      }
      if (!ax::IdMatches(&header_, ax::kPsaScaleKeysId) || header_.dataSize != int32_t{ax::kPsaScaleKeyRecordSize}) {
        WarnSkipped("unknown chunk");
        continue;
      }
      for (int32_t k = 0; k < header_.dataCount && !scaleWarned; ++k) {
        const uint8_t* r = records + uint64_t(k) * ax::kPsaScaleKeyRecordSize;
        for (int i = 0; i < 3; ++i) {
          if (LoadF32LE(r + ax::kPsaScaleKeyScale + 4 * i) != 1.0f) scaleWarned = true;
        }
        if (scaleWarned) {
          warnings_->push_back(
              ax::Text("chunk %u %s record %d: scale keys other than 1 are ignored", chunkNumber_, Id().c_str(), k));
        }
      }
    }
  }

  bool CheckSize(uint32_t recordSize, int sizeCode) {
    if (header_.dataSize == static_cast<int32_t>(recordSize)) return true;
    return Fail(ax::Failure::kParse, sizeCode, -1, chunkStart_,
                ax::Text("chunk %u %s has records of %d bytes, expected %u", chunkNumber_, Id().c_str(),
                         header_.dataSize, recordSize));
  }

  bool ShortFile(uint64_t needed) {
    return Fail(ax::Failure::kLoad, 0, -1, chunkStart_,
                ax::Text("chunk %u %s needs %llu bytes of records, but the file ends %llu bytes after its header",
                         chunkNumber_, Id().c_str(), static_cast<unsigned long long>(needed),
                         static_cast<unsigned long long>(cursor_.remaining)));
  }

  // Allocates the chunk's records (zeroed) before they are read. A negative
  // count is an allocation failure of the chunk; a count whose records cannot
  // fit in what remains fails as a short file before anything is allocated.
  template <typename T>
  bool AllocateRecords(uint32_t recordSize, int allocationCode, T** records) {
    const int32_t count = header_.dataCount;
    if (count < 0) {
      return Fail(ax::Failure::kParse, allocationCode, -1, chunkStart_,
                  ax::Text("chunk %u %s has a negative record count %d", chunkNumber_, Id().c_str(), count));
    }
    if (!ax::RecordsFit(&cursor_, count, recordSize)) return ShortFile(uint64_t(count) * recordSize);
    *records = nullptr;
    if (count == 0) return true;
    *records = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
    if (*records) return true;
    return Fail(ax::Failure::kParse, allocationCode, -1, chunkStart_,
                ax::Text("chunk %u %s: no memory for %d records", chunkNumber_, Id().c_str(), count));
  }

  bool Header() { return NextChunk(ax::kPsaHeaderId, kPsaBadHeadId); }

  bool BoneNames() {
    if (!NextChunk(ax::kPsaBonesId, kPsaBadBoneId) || !CheckSize(ax::kPsaBoneRecordSize, kPsaBadBoneSize) ||
        !AllocateRecords(ax::kPsaBoneRecordSize, kPsaBoneAllocation, &data_->boneNames)) {
      return false;
    }
    data_->boneCount = static_cast<uint32_t>(header_.dataCount);
    for (uint32_t b = 0; b < data_->boneCount; ++b) {
      ax::CopyName(cursor_.position + ax::kPsaBoneName, data_->boneNames[b].text, ax::kNameSize);
      ax::Skip(&cursor_, ax::kPsaBoneRecordSize);
    }
    return true;
  }

  // Reads one animation record, checks it and allocates its keys. The keys of
  // all animations so far must fit in the bytes that remain, so a file cannot
  // make the reader allocate more than its own size in keys.
  bool AnimationRecord(uint32_t index, PsaAnimation* animation) {
    const uint64_t at = ax::Offset(&cursor_);
    const uint8_t* r = cursor_.position;
    const int32_t animationBones = LoadI32LE(r + ax::kPsaInfoBoneCount);
    const float frameRate = LoadF32LE(r + ax::kPsaInfoFrameRate);
    const int32_t frameCount = LoadI32LE(r + ax::kPsaInfoFrameCount);
    const std::string where = "chunk " + std::to_string(chunkNumber_) + " " + Id() + " record " + std::to_string(index);
    if (frameRate == 0.0f) {
      return Fail(ax::Failure::kParse, kPsaZeroFrameRate, index, at,
                  ax::Text("%s: the frame rate is 0", where.c_str()));
    }
    if (animationBones < 0 || static_cast<uint32_t>(animationBones) != data_->boneCount) {
      return Fail(ax::Failure::kParse, kPsaBoneCountMismatch, index, at,
                  ax::Text("%s: the animation has %d bones, BONENAMES %u", where.c_str(), animationBones,
                           data_->boneCount));
    }
    if (frameCount <= 0) {
      return Fail(ax::Failure::kParse, kPsaNoFrames, index, at,
                  ax::Text("%s: the frame count %d is not above 0", where.c_str(), frameCount));
    }
    ax::CopyName(r + ax::kPsaInfoName, animation->name, ax::kNameSize);
    animation->frameRate = frameRate;
    animation->frameCount = static_cast<uint32_t>(frameCount);
    ax::Skip(&cursor_, ax::kPsaInfoRecordSize);

    // Both factors are below 2^31, so the product cannot wrap in 64 bits.
    const uint64_t keyCount = uint64_t{animation->frameCount} * data_->boneCount;
    if (keyCount > SIZE_MAX / sizeof(PsaKey)) {
      return Fail(ax::Failure::kParse, kPsaKeyAllocation, index, at,
                  ax::Text("%s: no memory for %llu keys", where.c_str(), static_cast<unsigned long long>(keyCount)));
    }
    claimedKeys_ += keyCount;
    if (claimedKeys_ > cursor_.remaining / ax::kPsaKeyRecordSize) {
      return Fail(ax::Failure::kLoad, 0, index, at,
                  ax::Text("%s: its %llu keys do not fit in the rest of the file", where.c_str(),
                           static_cast<unsigned long long>(keyCount)));
    }
    if (keyCount == 0) return true;
    animation->keys = static_cast<PsaKey*>(std::malloc(static_cast<size_t>(keyCount) * sizeof(PsaKey)));
    if (animation->keys) return true;
    return Fail(ax::Failure::kParse, kPsaKeyAllocation, index, at,
                ax::Text("%s: no memory for %llu keys", where.c_str(), static_cast<unsigned long long>(keyCount)));
  }

  bool AnimationInfo() {
    if (!NextChunk(ax::kPsaInfoId, kPsaBadInfoId) || !CheckSize(ax::kPsaInfoRecordSize, kPsaBadInfoSize)) {
      return false;
    }
    if (header_.dataCount == 0) {
      return Fail(ax::Failure::kParse, kPsaNoAnimations, -1, chunkStart_,
                  ax::Text("chunk %u %s holds no animation", chunkNumber_, Id().c_str()));
    }
    if (!AllocateRecords(ax::kPsaInfoRecordSize, kPsaAnimationAllocation, &data_->animations)) return false;
    data_->animationCount = static_cast<uint32_t>(header_.dataCount);
    for (uint32_t a = 0; a < data_->animationCount; ++a) {
      if (!AnimationRecord(a, &data_->animations[a])) return false;
    }
    return true;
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

  // The keys of every animation, one after the other; the header's count is
  // not used: each animation takes frame count x bone count keys.
  bool Keys() {
    if (!NextChunk(ax::kPsaKeysId, kPsaBadKeyId) || !CheckSize(ax::kPsaKeyRecordSize, kPsaBadKeySize)) return false;
    uint64_t keysUsed = 0;
    for (uint32_t a = 0; a < data_->animationCount; ++a) {
      PsaAnimation* animation = &data_->animations[a];
      const uint64_t keyCount = uint64_t{animation->frameCount} * data_->boneCount;
      if (keyCount > cursor_.remaining / ax::kPsaKeyRecordSize) return ShortFile(keyCount * ax::kPsaKeyRecordSize);
      for (uint64_t k = 0; k < keyCount; ++k) {
        const uint8_t* r = cursor_.position;
        PsaKey* key = &animation->keys[k];
        for (int i = 0; i < 3; ++i) key->position[i] = LoadF32LE(r + ax::kPsaKeyPosition + 4 * i);
        for (int i = 0; i < 4; ++i) key->rotation[i] = LoadF32LE(r + ax::kPsaKeyRotation + 4 * i);
        ax::Skip(&cursor_, ax::kPsaKeyRecordSize);
        ConvertRotation(key->rotation, k % data_->boneCount == 0);
      }
      keysUsed += keyCount;
    }
    Trailer(keysUsed);
    return true;
  }

  ax::Cursor cursor_;
  PsaData* data_;
  ax::ReadError* error_;
  std::vector<std::string>* warnings_ = nullptr;
  ax::ChunkHeader header_ = {};
  uint32_t chunkNumber_ = 0;
  uint64_t chunkStart_ = 0;
  uint64_t claimedKeys_ = 0;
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
  PsaReader reader(bytes, size, data, error);
  reader.SetWarnings(warnings);
  if (reader.Read()) return true;
  ReleasePsa(data);
  return false;
}
