// A small JSON value for the tests' glTF documents: null, boolean, number,
// string, array and object (members kept in insertion order, so the text is
// the same on every run). Tests build a document, change any member of it
// (a count, an index, a name) to make a damaged file, and print it.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class JsonValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  JsonValue() = default;
  JsonValue(bool value) : kind_(Kind::kBool), bool_(value) {}
  JsonValue(int value) : kind_(Kind::kNumber), number_(value) {}
  JsonValue(long value) : kind_(Kind::kNumber), number_(static_cast<double>(value)) {}
  JsonValue(unsigned value) : kind_(Kind::kNumber), number_(value) {}
  JsonValue(unsigned long value) : kind_(Kind::kNumber), number_(static_cast<double>(value)) {}
  JsonValue(double value) : kind_(Kind::kNumber), number_(value) {}
  JsonValue(const char* value) : kind_(Kind::kString), text_(value) {}
  JsonValue(std::string value) : kind_(Kind::kString), text_(std::move(value)) {}

  static JsonValue Array() { return JsonValue(Kind::kArray); }
  static JsonValue Object() { return JsonValue(Kind::kObject); }
  // An array of numbers.
  static JsonValue Numbers(const std::vector<double>& values);

  Kind kind() const { return kind_; }
  // The member with this key, added as null when the object lacks it (a null
  // value becomes an object first).
  JsonValue& operator[](const std::string& key);
  // Element i of an array; i must be below Size().
  JsonValue& operator[](size_t index);
  const JsonValue* Find(const std::string& key) const;
  bool Has(const std::string& key) const { return Find(key) != nullptr; }
  // Removes the member if present.
  void Erase(const std::string& key);
  // Appends to an array (a null value becomes an array first); answers the
  // new element's index.
  size_t Push(JsonValue value);
  size_t Size() const { return kind_ == Kind::kObject ? members_.size() : items_.size(); }
  double number() const { return number_; }
  const std::string& text() const { return text_; }

  // Compact JSON text. Integral numbers print without a fraction, others with
  // 17 significant digits, so a float32 value reads back exactly.
  std::string Dump() const;

 private:
  explicit JsonValue(Kind kind) : kind_(kind) {}
  void DumpTo(std::string* out) const;

  Kind kind_ = Kind::kNull;
  bool bool_ = false;
  double number_ = 0.0;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};
