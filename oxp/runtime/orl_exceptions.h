// The exception family of the runtime library. Every library operation that
// meets bad data or an exhausted limit throws one of these by value; callers
// catch them by reference to orlException and report Message().
#pragma once

namespace OXP {

class orlException {
 public:
  virtual ~orlException();
  // The fixed one-line description of the failure.
  virtual const char* Message() const;
  // Further detail; empty for every class of the family.
  virtual const char* Detail() const;
};

// A vector was asked for more elements than its byte limit allows.
class orlVectorOversizeException : public orlException {
 public:
  const char* Message() const override;
};

// The heap refused a buffer.
class orlVectorAllocationException : public orlException {
 public:
  const char* Message() const override;
};

// A read, skip or limit went beyond the bytes that remain in a reader.
class orlMemReaderOutOfBoundsException : public orlException {
 public:
  const char* Message() const override;
};

// Data violates its format (container layout, string indices, resource layouts).
class orlMalformedDataException : public orlException {
 public:
  const char* Message() const override;
};

// A string longer than the string limit was requested.
class orlStringOverflowException : public orlException {
 public:
  const char* Message() const override;
};

}  // namespace OXP
