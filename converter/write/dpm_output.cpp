/*
 * Collects output in a buffer of about 64 KiB and hands it to the sink whenever it fills, while
 * counting the logical position in 64 bits. RewriteStart flushes before seeking back to 0, and
 * Finish flushes and reports whether any write or seek failed.
 */
#include "dpm_output.h"

#include <cstring>

#include "byte_order.h"

namespace ORVA {

namespace {
constexpr size_t kFlushSize = 1 << 16;
}

DpmOutput::DpmOutput(DpmSink* stream) : stream_(stream) { buffer_.reserve(kFlushSize + 256); }

void DpmOutput::Flush() {
  const uint8_t* data = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    // The sink takes a 32-bit count, so the buffer goes out in pieces of at most 2^30 bytes; a
    // short write only sets failed_, and the remaining pieces are still written.
    const uint32_t chunk = left > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(left);
    if (stream_->Write(data, chunk) != chunk) failed_ = true;
    data += chunk;
    left -= chunk;
  }
  buffer_.clear();
}

void DpmOutput::Bytes(const void* data, uint64_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  position_ += count;
  while (count > 0) {
    const size_t room = kFlushSize - (buffer_.size() < kFlushSize ? buffer_.size() : kFlushSize);
    const size_t chunk = count < room ? static_cast<size_t>(count) : room;
    buffer_.insert(buffer_.end(), bytes, bytes + chunk);
    bytes += chunk;
    count -= chunk;
    if (buffer_.size() >= kFlushSize) Flush();
  }
}

uint8_t* DpmOutput::Reserve(uint32_t count) {
  if (buffer_.size() >= kFlushSize) Flush();
  const size_t start = buffer_.size();
  // The returned pointer stays valid only until the next call that appends to or flushes the
  // buffer.
  buffer_.resize(start + count);
  position_ += count;
  return buffer_.data() + start;
}

void DpmOutput::U32(uint32_t value) { om::bytes::StoreU32BE(Reserve(4), value); }

void DpmOutput::F32(float value) { om::bytes::StoreF32BE(Reserve(4), value); }

void DpmOutput::RewriteStart(const uint8_t* header, uint32_t count) {
  Flush();
  if (stream_->Seek(0) != 0) {
    failed_ = true;
    return;
  }
  if (stream_->Write(header, count) != count) failed_ = true;
}

bool DpmOutput::Finish() {
  Flush();
  return !failed_;
}

}  // namespace ORVA
