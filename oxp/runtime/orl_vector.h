// orlVector: an owning, bounded buffer of elements of one type. The whole
// buffer never exceeds kVectorByteLimit bytes, so a count taken from a file can
// never make the library ask for an unbounded allocation. The buffer alignment
// is fixed per element type (orlElementAlignment); the 4-component float and
// matrix element types get 16 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "orl_exceptions.h"

namespace OXP {

inline constexpr uint32_t kVectorByteLimit = (1u << 26) - 1;  // 67108863

// Buffer alignment of an element type: its natural alignment, raised to 16 for
// the vector and matrix types. The converter specialises this for its own
// 16-byte element structures.
template <typename T>
struct orlElementAlignment {
  static constexpr std::size_t value = alignof(T);
};
template <>
struct orlElementAlignment<float[4]> {
  static constexpr std::size_t value = 16;
};
template <>
struct orlElementAlignment<float[3][4]> {
  static constexpr std::size_t value = 16;
};
template <>
struct orlElementAlignment<float[4][4]> {
  static constexpr std::size_t value = 16;
};

template <typename T, std::size_t Alignment = orlElementAlignment<T>::value>
class orlVector {
  static_assert((Alignment & (Alignment - 1)) == 0, "alignment must be a power of two");
  static constexpr std::size_t kAlignment = Alignment < alignof(T) ? alignof(T) : Alignment;
  // Trivial element types are used as raw storage; others are constructed and
  // destroyed one by one.
  static constexpr bool kTrivial =
      std::is_trivially_default_constructible<T>::value && std::is_trivially_copyable<T>::value;
  // Trivial elements that need no more alignment than malloc gives come from
  // calloc: for large tables the kernel's fresh pages are already zero, so
  // they are not cleared a second time.
  static constexpr bool kZeroedByCalloc = kTrivial && kAlignment <= alignof(std::max_align_t);

 public:
  // The largest element count the byte limit allows for this element type.
  static constexpr uint32_t MaxCount() { return static_cast<uint32_t>(kVectorByteLimit / sizeof(T)); }

  orlVector() = default;
  orlVector(const orlVector& other) { CopyFrom(other); }
  orlVector(orlVector&& other) noexcept : data_(other.data_), count_(other.count_) {
    other.data_ = nullptr;
    other.count_ = 0;
  }
  orlVector& operator=(const orlVector& other) {
    if (this != &other) {
      orlVector copy(other);
      Swap(copy);
    }
    return *this;
  }
  orlVector& operator=(orlVector&& other) noexcept {
    if (this != &other) {
      Release(data_, count_);
      data_ = other.data_;
      count_ = other.count_;
      other.data_ = nullptr;
      other.count_ = 0;
    }
    return *this;
  }
  ~orlVector() { Release(data_, count_); }

  // Room for exactly n elements; the previous contents are discarded. Throws
  // orlVectorOversizeException above MaxCount() and orlVectorAllocationException
  // when the heap refuses; either way the vector is left empty.
  void Allocate(uint32_t n) {
    Release(data_, count_);
    data_ = nullptr;
    count_ = 0;
    if (n == 0) return;
    data_ = Acquire(n);
    count_ = n;
  }

  // Like Allocate, but the first min(old count, n) elements survive. On a throw
  // the vector keeps its old contents.
  void Resize(uint32_t n) {
    if (n == count_) return;
    T* fresh = n == 0 ? nullptr : Acquire(n);
    uint32_t kept = n < count_ ? n : count_;
    if constexpr (kTrivial) {
      if (kept) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(data_), sizeof(T) * kept);
    } else {
      try {
        for (uint32_t i = 0; i < kept; ++i) fresh[i] = std::move(data_[i]);
      } catch (...) {
        Release(fresh, n);
        throw;
      }
    }
    Release(data_, count_);
    data_ = fresh;
    count_ = n;
  }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  uint32_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  T& operator[](uint32_t i) { return data_[i]; }
  const T& operator[](uint32_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  void Swap(orlVector& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
  }

 private:
  // A buffer of n constructed elements, or a throw with nothing held.
  static T* Acquire(uint32_t n) {
    if (n > MaxCount())
      throw orlVectorOversizeException(om::Where(), "a table of " + std::to_string(n) + " elements of " +
                                                        std::to_string(sizeof(T)) + " bytes passes the limit of " +
                                                        std::to_string(kVectorByteLimit) + " bytes");
    if constexpr (kZeroedByCalloc) {
      // Zeroed, so elements a loader leaves unset never carry stale heap bytes.
      void* zeroed = std::calloc(n, sizeof(T));
      if (!zeroed) throw orlVectorAllocationException();
      return static_cast<T*>(zeroed);
    }
    void* raw = ::operator new(sizeof(T) * static_cast<std::size_t>(n), std::align_val_t(kAlignment),
                               std::nothrow);
    if (!raw) throw orlVectorAllocationException();
    T* elements = static_cast<T*>(raw);
    if constexpr (kTrivial) {
      // Zeroed, so elements a loader leaves unset never carry stale heap bytes.
      std::memset(raw, 0, sizeof(T) * static_cast<std::size_t>(n));
    } else {
      uint32_t built = 0;
      try {
        for (; built < n; ++built) new (static_cast<void*>(elements + built)) T();
      } catch (...) {
        Release(elements, built);
        throw orlVectorAllocationException();
      }
    }
    return elements;
  }

  static void Release(T* elements, uint32_t n) {
    if (!elements) return;
    if constexpr (kZeroedByCalloc) {
      std::free(elements);
      return;
    }
    if constexpr (!kTrivial) {
      for (uint32_t i = n; i > 0; --i) elements[i - 1].~T();
    }
    ::operator delete(static_cast<void*>(elements), std::align_val_t(kAlignment));
  }

  void CopyFrom(const orlVector& other) {
    if (other.count_ == 0) return;
    T* fresh = Acquire(other.count_);
    if constexpr (kTrivial) {
      std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(other.data_), sizeof(T) * other.count_);
    } else {
      try {
        for (uint32_t i = 0; i < other.count_; ++i) fresh[i] = other.data_[i];
      } catch (...) {
        Release(fresh, other.count_);
        throw;
      }
    }
    data_ = fresh;
    count_ = other.count_;
  }

  T* data_ = nullptr;
  uint32_t count_ = 0;
};

}  // namespace OXP
