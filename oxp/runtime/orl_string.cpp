/*
 * Implements the storage of orlString. Text up to 19 characters lives in the object's inline
 * array, and longer text in a heap block that Reserve allocates and ReleaseHeap frees; Text() and
 * Storage() choose between them by onHeap_. Every constructor first runs the default one, so each
 * starts inline and empty before Assign fills it. Assign is the one path that copies text in, and
 * it guards against a source inside the string's own storage. Moves hand over the heap block
 * through TakeFrom, and Join builds each concatenation in a fresh string.
 */
#include "orl_string.h"

#include <cassert>
#include <cstring>
#include <functional>
#include <new>

namespace OXP {

namespace {

uint32_t TextLength(const char* text) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  if (n > kStringLengthLimit) throw orlStringOverflowException();
  return static_cast<uint32_t>(n);
}

}  // namespace

orlString::orlString() { inlineText_[0] = '\0'; }

orlString::orlString(const char* text) : orlString() { Assign(text, TextLength(text)); }

orlString::orlString(const char* text, uint32_t length) : orlString() { Assign(text, length); }

orlString::orlString(const orlStringRef& ref) : orlString() { Assign(ref.pointer, ref.length); }

orlString::orlString(int32_t value) : orlString() {
  // Digits are produced from the unsigned magnitude so INT32_MIN needs no special case.
  char digits[12];
  // Digits are written backwards from the end of the buffer: -42 gives magnitude 42, '2' and '4'
  // at positions 11 and 10, '-' at 9, and a length of 3. Twelve bytes hold the ten digits of
  // 2147483648 and the sign.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int pos = sizeof digits;
  do {
    digits[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--pos] = '-';
  Assign(digits + pos, static_cast<uint32_t>(sizeof digits - pos));
}

orlString::orlString(const orlString& other) : orlString() { Assign(other.Text(), other.length_); }

orlString::orlString(orlString&& other) noexcept : orlString() { TakeFrom(other); }

void orlString::TakeFrom(orlString& other) noexcept {
  if (other.onHeap_) {
    onHeap_ = true;
    heapText_ = other.heapText_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    other.onHeap_ = false;
    other.heapText_ = nullptr;
    other.capacity_ = kStringInlineCapacity;
    other.length_ = 0;
    other.inlineText_[0] = '\0';
  } else {
    std::memcpy(inlineText_, other.inlineText_, other.length_ + 1);
    length_ = other.length_;
  }
}

orlString::~orlString() { ReleaseHeap(); }

void orlString::ReleaseHeap() {
  if (onHeap_) delete[] heapText_;
  heapText_ = nullptr;
  onHeap_ = false;
  capacity_ = kStringInlineCapacity;
}

void orlString::Reserve(uint32_t n) {
  // The limit is tested before anything is released, so a refused request
  // leaves the string as it was.
  if (n > kStringLengthLimit) throw orlStringOverflowException();
  if (n < kStringInlineCapacity) {
    ReleaseHeap();
    return;
  }
  if (onHeap_ && capacity_ > n) return;
  // Rounds n plus the terminator up to a multiple of 64, always above n: n = 20 gives 64, n = 63
  // gives 64, n = 64 gives 128.
  uint32_t capacity = (n + 64) & ~63u;
  // An existing heap block is reused only while it has room for n and the terminator. The new
  // block is allocated before the old one is released, so a failed allocation also leaves the
  // string unchanged.
  char* fresh = new (std::nothrow) char[capacity];
  if (!fresh) throw orlVectorAllocationException();
  ReleaseHeap();
  heapText_ = fresh;
  capacity_ = capacity;
  onHeap_ = true;
}

bool orlString::Overlaps(const char* text) const {
  const char* own = Text();
  // std::less orders pointers into unrelated arrays, which the built-in < does not guarantee. The
  // whole capacity counts, not only the current length.
  std::less_equal<const char*> le;
  std::less<const char*> lt;
  return le(own, text) && lt(text, own + capacity_);
}

void orlString::Assign(const char* text, uint32_t length) {
  if (!text) length = 0;
  // Assigning a string its own text leaves nothing to do.
  if (text == Text() && length == length_) return;
  if (text && Overlaps(text)) {
    // A part of this string's own text: Reserve may free it, so copy it out first.
    orlString copy(text, length);
    *this = std::move(copy);
    return;
  }
  Reserve(length);
  char* storage = Storage();
  if (length) std::memcpy(storage, text, length);
  storage[length] = '\0';
  length_ = length;
}

orlString& orlString::operator=(const char* text) {
  Assign(text, TextLength(text));
  return *this;
}

orlString& orlString::operator=(const orlStringRef& ref) {
  Assign(ref.pointer, ref.length);
  return *this;
}

orlString& orlString::operator=(const orlString& other) {
  if (this != &other) Assign(other.Text(), other.length_);
  return *this;
}

orlString& orlString::operator=(orlString&& other) noexcept {
  if (this == &other) return *this;
  // The heap block is freed first, since TakeFrom overwrites heapText_ without looking at it.
  ReleaseHeap();
  TakeFrom(other);
  return *this;
}

orlString orlString::Substring(uint32_t start, uint32_t count) const {
  // For "hello", Substring(3, 10) finds 2 characters available and returns "lo".
  if (start >= length_) return orlString();
  uint32_t available = length_ - start;
  return orlString(Text() + start, count < available ? count : available);
}

char orlString::At(uint32_t index) const {
  assert(index < length_);
  return Text()[index];
}

bool orlString::Equals(const orlString& other) const {
  if (this == &other) return true;
  return length_ == other.length_ && std::memcmp(Text(), other.Text(), length_) == 0;
}

bool orlString::Equals(const char* text) const {
  if (!text) return length_ == 0;
  // Walk both texts together and stop at the first difference or at the end
  // of the other text, so a shorter text is never read past its terminator.
  const char* own = Text();
  for (uint32_t i = 0;; ++i) {
    if (own[i] != text[i]) return false;
    if (text[i] == '\0') return i == length_;
    if (i == length_) return false;
  }
}

bool orlString::Equals(const orlStringRef& ref) const {
  if (!ref.pointer) return length_ == 0;
  return length_ == ref.length && std::memcmp(Text(), ref.pointer, length_) == 0;
}

orlString orlString::Join(const orlString& left, const char* right, uint32_t rightLength) {
  // The sum is taken in 64 bits so that it is compared with the limit before it could wrap.
  uint64_t total = static_cast<uint64_t>(left.length_) + rightLength;
  if (total > kStringLengthLimit) throw orlStringOverflowException();
  // A fresh string never shares storage with either side, so both stay readable.
  orlString result;
  result.Reserve(static_cast<uint32_t>(total));
  char* storage = result.Storage();
  std::memcpy(storage, left.Text(), left.length_);
  if (rightLength) std::memcpy(storage + left.length_, right, rightLength);
  storage[total] = '\0';
  result.length_ = static_cast<uint32_t>(total);
  return result;
}

orlString orlString::Append(const char* text) const { return Join(*this, text, TextLength(text)); }

orlString orlString::Append(const orlString& other) const { return Join(*this, other.Text(), other.length_); }

orlString operator+(const orlString& left, const char* right) {
  return orlString::Join(left, right, TextLength(right));
}

orlString operator+(const orlString& left, const orlString& right) {
  return orlString::Join(left, right.Text(), right.Length());
}

}  // namespace OXP
