// An output file stream that notices every way its data can be lost: a short
// write, a failed seek, and data dropped when the file is closed (checked by
// comparing the file's size on disk with the end of what was written).
#pragma once
#include <cstdint>
#include <string>

#include "orl_file_system.h"

namespace ORVA {

class CheckedOutput : public OXP::orlFileStream {
 public:
  // Takes ownership of `inner`, a stream made by CreateFile for `path`.
  CheckedOutput(OXP::orlFileStream* inner, std::string path) : inner_(inner), path_(std::move(path)) {}
  ~CheckedOutput() override;

  uint32_t GetSize() override { return inner_ ? inner_->GetSize() : 0; }
  uint32_t Read(void* buffer, uint32_t count) override { return inner_ ? inner_->Read(buffer, count) : 0; }
  uint32_t Write(const void* buffer, uint32_t count) override;
  int Skip(int32_t offset) override;
  uint32_t Tell() override { return static_cast<uint32_t>(position_); }
  int Seek(uint32_t offset) override;
  bool IsValid() override { return inner_ != nullptr; }
  void Hint(uint32_t value) override {
    if (inner_) inner_->Hint(value);
  }

  // Closes the file; true when nothing written was lost.
  bool Close();

 private:
  OXP::orlFileStream* inner_;
  std::string path_;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  bool failed_ = false;
};

}  // namespace ORVA
