// orlString: an owning, NUL-terminated character string with 20 characters of
// inline storage and a hard limit of kStringLengthLimit characters. Longer
// texts live on the heap in blocks of a multiple of 64 bytes. Comparisons are
// exact and case-sensitive.
#pragma once
#include <cstdint>

#include "orl_exceptions.h"
#include "orl_string_ref.h"

namespace OXP {

inline constexpr uint32_t kStringInlineCapacity = 20;
inline constexpr uint32_t kStringLengthLimit = 100000;

class orlString {
 public:
  orlString();
  orlString(const char* text);  // null gives the empty string
  orlString(const char* text, uint32_t length);
  orlString(const orlStringRef& ref);  // the absent reference gives the empty string
  explicit orlString(int32_t value);   // decimal digits, '-' for negative values
  orlString(const orlString& other);
  orlString(orlString&& other) noexcept;
  ~orlString();

  // Replaces the text with length bytes from text. Throws
  // orlStringOverflowException above the limit, leaving the string unchanged.
  void Assign(const char* text, uint32_t length);
  orlString& operator=(const char* text);
  orlString& operator=(const orlStringRef& ref);
  orlString& operator=(const orlString& other);
  orlString& operator=(orlString&& other) noexcept;

  // Concatenations: a new string of this text followed by the other.
  orlString Append(const char* text) const;
  orlString Append(const orlString& other) const;

  // The characters from start, at most count of them and never past the end;
  // empty when start is at or beyond the end.
  orlString Substring(uint32_t start, uint32_t count) const;

  const char* Text() const { return onHeap_ ? heapText_ : inlineText_; }
  uint32_t Length() const { return length_; }
  uint32_t Capacity() const { return capacity_; }
  bool IsOnHeap() const { return onHeap_; }
  bool IsEmpty() const { return length_ == 0; }
  char At(uint32_t index) const;  // index must be below Length()

  bool Equals(const orlString& other) const;
  bool Equals(const char* text) const;  // null compares as the empty text
  bool Equals(const orlStringRef& ref) const;

 private:
  // Storage for n characters plus the terminator; does not keep the old text.
  void Reserve(uint32_t n);
  void ReleaseHeap();
  // Takes other's text (its heap block, or a copy of its inline text) and leaves it empty-inline.
  void TakeFrom(orlString& other) noexcept;
  char* Storage() { return onHeap_ ? heapText_ : inlineText_; }
  bool Overlaps(const char* text) const;
  static orlString Join(const orlString& left, const char* right, uint32_t rightLength);
  friend orlString operator+(const orlString& left, const char* right);
  friend orlString operator+(const orlString& left, const orlString& right);

  char inlineText_[kStringInlineCapacity];  // up to 19 characters and the terminator
  bool onHeap_ = false;
  char* heapText_ = nullptr;
  uint32_t length_ = 0;
  uint32_t capacity_ = kStringInlineCapacity;
};

orlString operator+(const orlString& left, const char* right);
orlString operator+(const orlString& left, const orlString& right);

inline bool operator==(const orlString& a, const orlString& b) { return a.Equals(b); }
inline bool operator==(const orlString& a, const char* b) { return a.Equals(b); }
inline bool operator==(const orlString& a, const orlStringRef& b) { return a.Equals(b); }
inline bool operator!=(const orlString& a, const orlString& b) { return !a.Equals(b); }
inline bool operator!=(const orlString& a, const char* b) { return !a.Equals(b); }
inline bool operator!=(const orlString& a, const orlStringRef& b) { return !a.Equals(b); }

}  // namespace OXP
