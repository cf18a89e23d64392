// The exception family of the runtime library. Every library operation that
// meets bad data or an exhausted limit throws one of these by value; callers
// catch them by reference to orlException and turn them into the one error
// value (ToError): Message() is its first line, the position where the fault
// was found and the reason in words are its detail.
#pragma once
#include <string>

#include "om_error.h"

namespace OXP {

class orlException {
 public:
  orlException() = default;
  // A fault found at `where` (byte offset into the reader's block, record),
  // `reason` in words.
  orlException(om::Where where, std::string reason) : where_(std::move(where)), reason_(std::move(reason)) {}
  virtual ~orlException();
  // The fixed one-line description of the failure.
  virtual const char* Message() const;
  // The reason in words; empty when the thrower knew none (an allocation).
  virtual const char* Detail() const;
  const om::Where& Where() const { return where_; }
  // Gives a failure thrown without a position (a table too large) the
  // position of the record being read; a caller catches by reference, places
  // and rethrows with `throw;`, which keeps the class.
  void PlaceAt(const om::Where& where) {
    if (!where_.HasOffset()) where_ = where;
  }
  // Message, position and reason as one error value.
  om::Error ToError() const;

 private:
  om::Where where_;
  std::string reason_;
};

// A vector was asked for more elements than its byte limit allows.
class orlVectorOversizeException : public orlException {
 public:
  using orlException::orlException;
  const char* Message() const override;
};

// The heap refused a buffer.
class orlVectorAllocationException : public orlException {
 public:
  using orlException::orlException;
  const char* Message() const override;
};

// A read, skip or limit went beyond the bytes that remain in a reader.
class orlMemReaderOutOfBoundsException : public orlException {
 public:
  using orlException::orlException;
  const char* Message() const override;
};

// Data violates its format (container layout, string indices, resource layouts).
class orlMalformedDataException : public orlException {
 public:
  using orlException::orlException;
  const char* Message() const override;
};

// A string longer than the string limit was requested.
class orlStringOverflowException : public orlException {
 public:
  using orlException::orlException;
  const char* Message() const override;
};

}  // namespace OXP
