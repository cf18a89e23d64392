// The one failure value of the readers and loaders. A reader that meets a
// fault fills an Error and returns it; only a program's boundary prints it:
// `what` as its first line, then Detail() on a line of its own.
//
//   what   the system's code or first line ("Asset data was malformed")
//   where  the file, and the byte offset, line or record inside it
//   why    a short reason in words ("24 entries of 8 bytes run past the end
//          of the record (160 bytes)")
//   hint   optional: a further line that points at the fix ("relative paths
//          are read from /home/me"), printed after the detail line
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace om {

// Where a fault was found. Every part is optional; the reader fills what it
// knows and the program adds the file name it was given.
struct Where {
  static constexpr int64_t kNone = -1;

  std::string file;        // the path as the user gave it
  int64_t offset = kNone;  // byte offset from the start of the file
  int64_t line = kNone;    // line number, from 1 (text files)
  std::string record;      // the record's type, then its name after a space

  bool HasOffset() const { return offset != kNone; }
};

struct Error {
  std::string what;
  Where where;
  std::string why;
  std::string hint;

  // "<file>: byte <offset>: <record>: <why>" (text files "<file>:<line>:
  // <why>"); parts that are not known are left out with their separator.
  std::string Detail() const;
};

// A loaded value or the error that stopped its loading.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}          // NOLINT: a value converts to its result
  Result(Error error) : state_(std::move(error)) {}      // NOLINT: so does a failure
  bool Ok() const { return state_.index() == 0; }
  T& Value() { return std::get<0>(state_); }
  const T& Value() const { return std::get<0>(state_); }
  const Error& Failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// The hint for a path that could not be opened: for a relative path that is
// not there, the folder it was looked up in ("relative paths are read from
// <working directory>"), since a program started from another folder reads
// its inputs from there; otherwise empty.
std::string MissingRelativePathHint(const std::string& path, int error);

// Text safe to print from bytes of an untrusted file: anything outside
// printable ASCII becomes '?', so a damaged name cannot garble a terminal.
std::string PrintableText(const char* text, size_t length);

}  // namespace om
