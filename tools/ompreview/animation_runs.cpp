#include "animation_runs.h"

#include <map>
#include <set>

namespace om::preview {

namespace {

// Splits "<animation>_<k>"; false for a name of another form or a k too
// large to be a frame number.
bool SplitFrameName(const std::string& name, std::string* animation, uint32_t* k) {
  const size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore + 1 == name.size() || name.size() - underscore > 10) return false;
  uint32_t value = 0;
  for (size_t i = underscore + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  *animation = name.substr(0, underscore);
  *k = value;
  return true;
}

std::string SymbolBytes(const std::string& name) {
  std::string symbol = name;
  for (char& c : symbol) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!kept) c = '_';
  }
  return symbol;
}

}  // namespace

std::vector<AnimationRun> AnimationRuns(const om::dpm::Model& model) {
  std::vector<AnimationRun> runs;
  bool open = false;  // whether the last run may go on
  for (uint32_t f = 1; f < model.frames.size(); ++f) {
    std::string animation;
    uint32_t k = 0;
    if (!SplitFrameName(model.frames[f].entry.name, &animation, &k)) {
      open = false;
      continue;
    }
    if (open && k != 0 && animation == runs.back().stored && k == runs.back().count) {
      ++runs.back().count;
      continue;
    }
    open = k == 0;
    if (open) runs.push_back(AnimationRun{animation, std::string(), f, 1});
  }
  std::set<std::string> taken = {kReferenceSymbol};
  // The suffix to try next for each cleaned name: suffixes below it are taken
  // already, so thousands of runs of one name cost no quadratic search.
  std::map<std::string, uint64_t> nextSuffix;
  for (AnimationRun& run : runs) {
    const std::string clean = SymbolBytes(run.stored);
    run.symbol = clean;
    if (taken.count(run.symbol)) {
      uint64_t& suffix = nextSuffix.try_emplace(clean, 2).first->second;
      do {
        run.symbol = clean + "_" + std::to_string(suffix++);
      } while (taken.count(run.symbol));
    }
    taken.insert(run.symbol);
  }
  return runs;
}

}  // namespace om::preview
