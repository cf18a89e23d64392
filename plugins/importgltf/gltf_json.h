// The JSON layer of the glTF import: simdjson's DOM parses the text, and a
// JsonNode pairs a value with its JSON pointer ("/meshes/0/primitives/1"),
// so every typed read that finds the wrong kind of value, or a missing
// property, refuses the file naming the place. Only this file and its .cpp
// know simdjson.
#pragma once
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class JsonNode {
 public:
  JsonNode(simdjson::dom::element value, std::string path) : value_(value), path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  bool IsObject() const;
  bool IsArray() const;

  // Object members. Member refuses a missing property; Find returns nothing.
  // Both refuse when this value is not an object.
  std::optional<JsonNode> Find(const char* key) const;
  JsonNode Member(const char* key) const;
  // Every member in text order (keys unescaped).
  std::vector<std::pair<std::string, JsonNode>> Members() const;

  // Array elements; refuse when this value is not an array.
  std::vector<JsonNode> Elements() const;

  // Typed values; each refuses any other kind of value.
  std::string String() const;
  double Number() const;  // any JSON number; refuses one that is not finite
  bool Bool() const;
  // A non-negative integer (a number with an integral value, as JSON schema
  // counts integers) up to limit.
  uint64_t Integer(uint64_t limit = UINT64_MAX) const;
  // An index into a list of count items called what ("accessors").
  uint32_t Index(size_t count, const char* what) const;

 private:
  simdjson::dom::element value_;
  std::string path_;
};

// One parsed JSON text; its nodes stay valid while it lives.
class JsonDocument {
 public:
  // Parses the text; refuses text that is not JSON, or whose top value is not
  // an object.
  JsonDocument(const char* text, size_t size);
  JsonNode Root() const { return JsonNode(root_, ""); }

 private:
  std::unique_ptr<simdjson::dom::parser> parser_;
  simdjson::dom::element root_;
};

// The JSON pointer of a member: path + "/" + the key with "~" and "/" escaped.
std::string JsonPointerChild(const std::string& path, const std::string& key);
