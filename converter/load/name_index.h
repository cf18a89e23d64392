// Looking names up in a table of names in linear total time: the position of
// the first entry of each name, exact bytes, case-sensitive.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "orl.h"

namespace ORVA {

class NameIndex {
 public:
  // Keeps the lowest position of each name; the strings must outlive the index.
  void Add(const OXP::orlString& name, int32_t position) {
    positions_.emplace(std::string_view(name.Text(), name.Length()), position);
  }
  // The first position of the name, or -1.
  int32_t Find(const OXP::orlString& name) const {
    auto found = positions_.find(std::string_view(name.Text(), name.Length()));
    return found == positions_.end() ? -1 : found->second;
  }

 private:
  std::unordered_map<std::string_view, int32_t> positions_;
};

}  // namespace ORVA
