/*
 * Implements JsonNode's typed reads over simdjson's DOM. Each read checks the element's kind and,
 * on a mismatch, calls Refuse with the node's JSON pointer and a phrase from KindName naming what
 * was found. Child nodes carry their parent's pointer, extended by JsonPointerChild for object
 * keys or by the decimal index for array elements, so a refusal deep in the document names its
 * exact place. JsonDocument owns the parser whose storage backs every element, so nodes taken from
 * it are usable only while it lives.
 */
#include "gltf_json.h"

#include <cmath>

#include "gltf_error.h"

namespace {

// The phrase used in refusals for the kind that was found. The three numeric kinds share "a
// number" because JSON itself does not tell them apart. The return after the switch covers a value
// outside the listed enumerators.
const char* KindName(simdjson::dom::element_type type) {
  switch (type) {
    case simdjson::dom::element_type::ARRAY: return "an array";
    case simdjson::dom::element_type::OBJECT: return "an object";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE: return "a number";
    case simdjson::dom::element_type::STRING: return "a string";
    case simdjson::dom::element_type::BOOL: return "true or false";
    case simdjson::dom::element_type::NULL_VALUE: return "null";
  }
  return "a value";
}

}  // namespace

// Each character is escaped on its own, so an escape is never escaped again. Example: key "a/b~"
// under "/x" gives "/x/a~1b~0".
std::string JsonPointerChild(const std::string& path, const std::string& key) {
  std::string out = path + "/";
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

bool JsonNode::IsObject() const { return value_.type() == simdjson::dom::element_type::OBJECT; }
bool JsonNode::IsArray() const { return value_.type() == simdjson::dom::element_type::ARRAY; }

std::optional<JsonNode> JsonNode::Find(const char* key) const {
  simdjson::dom::object object;
  // A value that is not an object is refused rather than reported as lacking the key, so nullopt
  // only ever means a real object without that member.
  if (value_.get_object().get(object) != simdjson::SUCCESS) Refuse(path_, "%s is not an object", KindName(value_.type()));
  simdjson::dom::element member;
  if (object.at_key(key).get(member) != simdjson::SUCCESS) return std::nullopt;
  return JsonNode(member, JsonPointerChild(path_, key));
}

JsonNode JsonNode::Member(const char* key) const {
  std::optional<JsonNode> member = Find(key);
  if (!member) Refuse(path_, "the required property \"%s\" is missing", key);
  return *member;
}

std::vector<std::pair<std::string, JsonNode>> JsonNode::Members() const {
  simdjson::dom::object object;
  if (value_.get_object().get(object) != simdjson::SUCCESS) Refuse(path_, "%s is not an object", KindName(value_.type()));
  std::vector<std::pair<std::string, JsonNode>> members;
  for (simdjson::dom::key_value_pair pair : object) {
    std::string key(pair.key);
    members.emplace_back(key, JsonNode(pair.value, JsonPointerChild(path_, key)));
  }
  return members;
}

std::vector<JsonNode> JsonNode::Elements() const {
  simdjson::dom::array array;
  if (value_.get_array().get(array) != simdjson::SUCCESS) Refuse(path_, "%s is not an array", KindName(value_.type()));
  std::vector<JsonNode> elements;
  elements.reserve(array.size());
  size_t index = 0;
  // Array children get the decimal index, which needs no escaping. The index is counted by hand
  // because iterating the array yields only the elements.
  for (simdjson::dom::element element : array) elements.emplace_back(element, path_ + "/" + std::to_string(index++));
  return elements;
}

std::string JsonNode::String() const {
  std::string_view text;
  if (value_.get_string().get(text) != simdjson::SUCCESS) Refuse(path_, "%s is not a string", KindName(value_.type()));
  return std::string(text);
}

double JsonNode::Number() const {
  double number;
  switch (value_.type()) {
    // Integer kinds are converted to double. A magnitude above 2^53 rounds to the nearest double.
    case simdjson::dom::element_type::INT64: number = static_cast<double>(int64_t(value_)); break;
    case simdjson::dom::element_type::UINT64: number = static_cast<double>(uint64_t(value_)); break;
    case simdjson::dom::element_type::DOUBLE: number = double(value_); break;
    default: Refuse(path_, "%s is not a number", KindName(value_.type()));
  }
  if (!std::isfinite(number)) Refuse(path_, "the number is not finite");
  return number;
}

bool JsonNode::Bool() const {
  bool value;
  if (value_.get_bool().get(value) != simdjson::SUCCESS) Refuse(path_, "%s is not true or false", KindName(value_.type()));
  return value;
}

uint64_t JsonNode::Integer(uint64_t limit) const {
  uint64_t value = 0;
  switch (value_.type()) {
    case simdjson::dom::element_type::UINT64: value = uint64_t(value_); break;
    case simdjson::dom::element_type::INT64: {
      const int64_t signedValue = int64_t(value_);
      if (signedValue < 0) Refuse(path_, "%lld is negative", static_cast<long long>(signedValue));
      value = static_cast<uint64_t>(signedValue);
      break;
    }
    case simdjson::dom::element_type::DOUBLE: {
      const double number = double(value_);
      // The negated comparison also refuses NaN. 18446744073709551616 is 2^64, the first value
      // past uint64_t, so the cast below stays in range. Examples: 2.5 fails the floor test; -0.0
      // passes and reads as 0.
      if (!(number >= 0.0) || number != std::floor(number) || number >= 18446744073709551616.0) {
        Refuse(path_, "%g is not a non-negative integer", number);
      }
      value = static_cast<uint64_t>(number);
      break;
    }
    default: Refuse(path_, "%s is not an integer", KindName(value_.type()));
  }
  if (value > limit) {
    Refuse(path_, "%llu is above %llu", static_cast<unsigned long long>(value), static_cast<unsigned long long>(limit));
  }
  return value;
}

// Reads the index with no limit of its own, then bounds it by count. Example: with count 4, the
// value 4 is refused as "index 4 is not below the 4 accessors".
uint32_t JsonNode::Index(size_t count, const char* what) const {
  const uint64_t index = Integer();
  if (index >= count) {
    Refuse(path_, "index %llu is not below the %zu %s", static_cast<unsigned long long>(index), count, what);
  }
  return static_cast<uint32_t>(index);
}

// The parser is held through a unique_ptr, so moving the document leaves the parser, and the
// storage root_ points into, at the same address.
JsonDocument::JsonDocument(const char* text, size_t size) : parser_(new simdjson::dom::parser()) {
  // parse() copies the text into a padded buffer of its own.
  const simdjson::error_code error = parser_->parse(text, size, true).get(root_);
  // The empty pointer names the whole text, since a parse error has no node to point at.
  if (error != simdjson::SUCCESS) Refuse("", "the JSON text is not valid: %s", simdjson::error_message(error));
  if (root_.type() != simdjson::dom::element_type::OBJECT) Refuse("", "the JSON text is not an object");
}
