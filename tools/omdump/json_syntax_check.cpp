/*
 * Checks JSON syntax with a recursive-descent parser over one string. Document asks for a single
 * value followed only by whitespace. Value dispatches on the first character to strings, objects,
 * arrays, literals or numbers, and all of them advance the shared position at_.
 */
#include "json_syntax_check.h"

#include <cctype>
#include <cstring>

namespace {

class JsonChecker {
 public:
  explicit JsonChecker(const std::string& text) : text_(text) {}

  bool Document() {
    if (!Value(0)) return false;
    SkipSpace();
    return at_ == text_.size();
  }

 private:
  static constexpr int kDepthLimit = 512;

  // The NUL test is needed because strchr also matches the set's terminator, which would let a NUL
  // byte pass as whitespace. String and Number use the same guard.
  void SkipSpace() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) && text_[at_] != 0) ++at_;
  }
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Literal(const char* word) {
    const size_t length = std::strlen(word);
    if (text_.compare(at_, length, word) != 0) return false;
    at_ += length;
    return true;
  }
  // Raw control characters below 0x20 make the string invalid. An escape must be one of the JSON
  // escape letters, or u followed by exactly four hex digits.
  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (at_ >= text_.size()) return false;
        const char e = text_[at_++];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i)
            if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_++]))) return false;
        } else if (!std::strchr("\"\\/bfnrt", e) || e == 0) {
          return false;
        }
      }
    }
    return false;
  }
  // After an optional minus, this accepts any non-empty run of digits and the characters . e E +
  // -, so it confirms a number-like token rather than the full JSON number grammar.
  bool Number() {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    size_t digits = 0;
    while (at_ < text_.size() && text_[at_] != 0 &&
           (std::isdigit(static_cast<unsigned char>(text_[at_])) || std::strchr(".eE+-", text_[at_]))) {
      ++at_;
      ++digits;
    }
    return digits > 0 && at_ > start;
  }
  bool Value(int depth) {
    // Nesting deeper than kDepthLimit fails the check, which bounds the recursion on deeply nested
    // input.
    if (depth > kDepthLimit) return false;
    SkipSpace();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') return String();
    if (c == '{') {
      ++at_;
      if (Take('}')) return true;
      do {
        if (!String() || !Take(':') || !Value(depth + 1)) return false;
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      if (Take(']')) return true;
      do {
        if (!Value(depth + 1)) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == 't') return Literal("true");
    if (c == 'f') return Literal("false");
    if (c == 'n') return Literal("null");
    return Number();
  }

  // Only a reference is held, so the checker must not outlive the text it was given.
  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

bool IsValidJson(const std::string& text) { return JsonChecker(text).Document(); }
