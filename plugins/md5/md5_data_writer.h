// Writes a resource's data through the host a block at a time. The MD5
// imports write millions of numbers; one host call each would cost more
// than the numbers themselves. Values are stored big-endian into a local
// block, which reaches the object's data with one WriteBytes call when it is
// full, before a string reference (which the host resolves) and at the end.
// The data ends up with the bytes the one-value services write.
#pragma once
#include <cstdint>
#include <exception>

#include "byte_order.h"
#include "om_host.h"

class Md5DataWriter {
 public:
  Md5DataWriter(HostServices* host, DataBuffer* data)
      : host_(host), data_(data), exceptionsAtStart_(std::uncaught_exceptions()) {}
  // The last block goes out at the end of the scope. Not while an exception
  // unwinds it (a harness's exit handler throws): the import is abandoned
  // then, and a second throw from the host would end the process.
  ~Md5DataWriter() noexcept(false) {
    if (std::uncaught_exceptions() == exceptionsAtStart_) Flush();
  }
  Md5DataWriter(const Md5DataWriter&) = delete;
  Md5DataWriter& operator=(const Md5DataWriter&) = delete;

  void Int32(int32_t value) {
    if (used_ + 4 > kBlockSize) Flush();
    om::bytes::StoreU32BE(block_ + used_, static_cast<uint32_t>(value));
    used_ += 4;
  }

  void Float(float value) { Int32(static_cast<int32_t>(om::bytes::BitsFromFloat(value))); }

  void OptionalStringRef(const StringEntry* entry) {
    Flush();
    host_->WriteOptionalStringRef(data_, entry);
  }

  void Flush() {
    if (used_ != 0) host_->WriteBytes(data_, block_, used_);
    used_ = 0;
  }

 private:
  static constexpr uint32_t kBlockSize = 4096;
  HostServices* host_;
  DataBuffer* data_;
  int exceptionsAtStart_;
  uint32_t used_ = 0;
  uint8_t block_[kBlockSize];
};
