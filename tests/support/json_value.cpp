/*
 * Implements JsonValue's lookup, editing and printing. operator[] and Push turn a null value into
 * an object or array on first use, so a chain such as json["a"]["b"] builds nested objects.
 * Members are searched linearly in insertion order, and that order is kept in the printed text.
 * Dump prints through the recursive DumpTo, which quotes keys and strings with DumpString.
 */
#include "json_value.h"

#include <cassert>
#include <cmath>
#include <cstdio>

JsonValue JsonValue::Numbers(const std::vector<double>& values) {
  JsonValue array = Array();
  for (double v : values) array.Push(v);
  return array;
}

// The first member whose key matches wins. A missing key is appended as null, so reading an absent
// member also adds it. The kind check is an assert and is active only in builds without NDEBUG.
JsonValue& JsonValue::operator[](const std::string& key) {
  if (kind_ == Kind::kNull) kind_ = Kind::kObject;
  assert(kind_ == Kind::kObject);
  for (auto& member : members_) {
    if (member.first == key) return member.second;
  }
  // emplace_back may reallocate members_, so a reference taken from an earlier operator[] on this
  // same object may no longer be valid after a new key is added.
  members_.emplace_back(key, JsonValue());
  return members_.back().second;
}

// This never grows the array. A test must Push elements before indexing them.
JsonValue& JsonValue::operator[](size_t index) {
  assert(kind_ == Kind::kArray && index < items_.size());
  return items_[index];
}

// On a value that is not an object, members_ is empty, so the answer is nullptr.
const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& member : members_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

void JsonValue::Erase(const std::string& key) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    // Only the first matching member is removed. Returning at once also keeps the loop from
    // stepping an iterator that erase has invalidated.
    if (it->first == key) {
      members_.erase(it);
      return;
    }
  }
}

size_t JsonValue::Push(JsonValue value) {
  if (kind_ == Kind::kNull) kind_ = Kind::kArray;
  assert(kind_ == Kind::kArray);
  items_.push_back(std::move(value));
  return items_.size() - 1;
}

std::string JsonValue::Dump() const {
  std::string out;
  DumpTo(&out);
  return out;
}

namespace {

// Reading the text as unsigned char keeps bytes of 0x80 and above out of the control-character
// branch, so UTF-8 passes through unchanged.
void DumpString(const std::string& text, std::string* out) {
  out->push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out->append(escaped);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

}  // namespace

void JsonValue::DumpTo(std::string* out) const {
  switch (kind_) {
    case Kind::kNull:
      out->append("null");
      return;
    case Kind::kBool:
      out->append(bool_ ? "true" : "false");
      return;
    case Kind::kNumber: {
      char text[40];
      // Integral values below 1e15 in magnitude print with no fraction or exponent, so 16.0 prints
      // as "16" and a count or index reads as an integer. Larger or fractional values go to %.17g.
      if (std::isfinite(number_) && number_ == std::trunc(number_) && std::fabs(number_) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", number_);
      } else {
        // Not finite has no JSON form; a test that wants one writes text itself.
        std::snprintf(text, sizeof text, "%.17g", number_);
      }
      out->append(text);
      return;
    }
    case Kind::kString:
      DumpString(text_, out);
      return;
    case Kind::kArray:
      out->push_back('[');
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out->push_back(',');
        items_[i].DumpTo(out);
      }
      out->push_back(']');
      return;
    // No spaces are written, and members appear in insertion order, so tests can compare Dump()
    // against literal text.
    case Kind::kObject:
      out->push_back('{');
      for (size_t i = 0; i < members_.size(); ++i) {
        if (i) out->push_back(',');
        DumpString(members_[i].first, out);
        out->push_back(':');
        members_[i].second.DumpTo(out);
      }
      out->push_back('}');
      return;
  }
}
