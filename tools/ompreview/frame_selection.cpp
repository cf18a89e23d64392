/*
 * Turns either a frame count or a user's --frames text into the list of frame indices a sheet
 * shows. DefaultFrames needs only the count. ParseFrameList reads comma-separated items in order
 * and appends each item's frames, so order and repeats in the text carry over to the tiles. An
 * item that is a number or a range of numbers is always an index and is never looked up as a name.
 * Any other item is tried as a whole frame name, then as an animation name, then through the
 * symbols AnimationRuns assigns; the first that selects anything is used.
 */
#include "frame_selection.h"

#include <cctype>

#include "animation_runs.h"

namespace om::preview {

namespace {

bool IsNumber(const std::string& text) {
  // At most 9 digits, so the value std::stoul returns always fits in uint32_t.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// True when name is animation + "_" + digits.
bool IsFrameOf(const std::string& name, const std::string& animation) {
  // Example: "run_12" is a frame of "run", while "run_", "running_1" and "run_x" are not.
  if (name.size() <= animation.size() + 1 || name.compare(0, animation.size(), animation) != 0) return false;
  if (name[animation.size()] != '_') return false;
  for (size_t i = animation.size() + 1; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

std::string WithoutBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The frames an item names by the side files' symbols: an animation's symbol
// (every frame of it), "<symbol>_<k>" (frame k of it), or the reference pose's
// MESH or MESH_0.
void AddFramesBySymbol(const std::string& item, const om::dpm::Model& model, std::vector<uint32_t>* frames) {
  if (!model.frames.empty() && (item == kReferenceSymbol || item == std::string(kReferenceSymbol) + "_0")) {
    frames->push_back(0);
    return;
  }
  const std::vector<AnimationRun> runs = AnimationRuns(model);
  for (const AnimationRun& run : runs)
    if (run.symbol == item)
      for (uint32_t k = 0; k < run.count; ++k) frames->push_back(run.first + k);
  // Symbols are unique, so at most one run matches whole, and only when none does is the item read
  // as "<symbol>_<k>". Example: two runs stored as walk-fast get symbols walk_fast and
  // walk_fast_2, so "walk_fast_2" selects the second run, not frame 2 of the first.
  if (!frames->empty()) return;
  for (const AnimationRun& run : runs) {
    const std::string prefix = run.symbol + "_";
    if (item.compare(0, prefix.size(), prefix) != 0 || !IsNumber(item.substr(prefix.size()))) continue;
    const unsigned long k = std::stoul(item.substr(prefix.size()));
    // k must be below that run's frame count; otherwise the item selects nothing from it.
    if (k < run.count) frames->push_back(run.first + static_cast<uint32_t>(k));
  }
}

}  // namespace

std::vector<uint32_t> DefaultFrames(uint32_t frameCount) {
  std::vector<uint32_t> frames;
  if (frameCount <= kDefaultTileCount) {
    for (uint32_t f = 0; f < frameCount; ++f) frames.push_back(f);
    return frames;
  }
  // Frame 0, then the first and last of the rest and the ones between at
  // even steps, rounded to the nearest frame.
  const uint64_t spread = kDefaultTileCount - 1;
  frames.push_back(0);
  for (uint64_t i = 0; i < spread; ++i)
    frames.push_back(static_cast<uint32_t>(1 + (i * (frameCount - 2) + (spread - 1) / 2) / (spread - 1)));
  return frames;
}

bool ParseFrameList(const std::string& list, const om::dpm::Model& model, std::vector<uint32_t>* frames,
                    std::string* error) {
  const uint32_t count = static_cast<uint32_t>(model.frames.size());
  frames->clear();
  size_t start = 0;
  // Using <= makes an empty list or a trailing comma yield a final empty item, which is refused.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = WithoutBlanks(list.substr(start, end - start));
    start = end + 1;
    if (item.empty()) {
      *error = "--frames: an empty item in " + list;
      return false;
    }
    const size_t dash = item.find('-');
    // Both sides must be numbers, so "walk-fast" or "-5" is not a range and is looked up as a
    // name.
    const bool range = dash != std::string::npos && IsNumber(item.substr(0, dash)) && IsNumber(item.substr(dash + 1));
    if (IsNumber(item) || range) {
      const uint32_t first = static_cast<uint32_t>(std::stoul(range ? item.substr(0, dash) : item));
      const uint32_t last = range ? static_cast<uint32_t>(std::stoul(item.substr(dash + 1))) : first;
      if (first > last) {
        *error = "--frames: the range " + item + " runs backwards";
        return false;
      }
      if (last >= count) {
        *error = "--frames: frame " + std::to_string(last) + " does not exist (the model has " +
                 std::to_string(count) + " frames)";
        return false;
      }
      // The span is checked on its own first, so the sum with the frames already chosen only ever
      // adds a small count.
      if (last - first >= kMaxTileCount || frames->size() + (last - first + 1) > kMaxTileCount) {
        *error = "--frames selects more than " + std::to_string(kMaxTileCount) + " frames";
        return false;
      }
      for (uint32_t f = first; f <= last; ++f) frames->push_back(f);
      continue;
    }
    // A whole frame name, else every frame of the animation of that name,
    // else the names the side files' symbols give them.
    const size_t before = frames->size();
    for (uint32_t f = 0; f < count; ++f)
      if (model.frames[f].entry.name == item) frames->push_back(f);
    if (frames->size() == before)
      for (uint32_t f = 0; f < count; ++f)
        if (IsFrameOf(model.frames[f].entry.name, item)) frames->push_back(f);
    if (frames->size() == before) {
      std::vector<uint32_t> bySymbol;
      AddFramesBySymbol(item, model, &bySymbol);
      // Keeping one more than the limit is enough to trigger the error below without copying a
      // long list.
      if (bySymbol.size() > kMaxTileCount) bySymbol.resize(kMaxTileCount + 1);
      frames->insert(frames->end(), bySymbol.begin(), bySymbol.end());
    }
    if (frames->size() == before) {
      *error = "--frames: no frame is named " + item + " or " + item + "_<n>";
      return false;
    }
    if (frames->size() > kMaxTileCount) {
      *error = "--frames selects more than " + std::to_string(kMaxTileCount) + " frames";
      return false;
    }
  }
  return true;
}

}  // namespace om::preview
