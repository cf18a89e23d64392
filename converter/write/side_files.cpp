#include "side_files.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "frame_numbering.h"
#include "side_file_text.h"

namespace ORVA {

namespace {

bool IsSymbolByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string CleanBytes(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (!IsSymbolByte(static_cast<unsigned char>(c))) c = '_';
  return clean;
}

// The name of the reference frame in its symbols (base_MESH_0 and so on).
constexpr char kReferenceName[] = "MESH";
// Engines play a group of one frame at this rate; the reference pose has none.
constexpr float kReferenceRate = 10.0f;

std::string FramegroupLine(uint64_t first, uint64_t count, const std::string& rate, const std::string& symbol) {
  return std::to_string(first) + " " + std::to_string(count) + " " + rate + " 1 // " + symbol + "\n";
}

}  // namespace

std::vector<AnimationFrames> AnimationFramesOf(const SequenceSet& sequences) {
  std::vector<AnimationFrames> animations;
  animations.reserve(sequences.Count());
  for (uint32_t a = 0; a < sequences.Count(); ++a) {
    const ovFrameSequence& animation = *sequences.Binding(a).animation;
    animations.push_back(AnimationFrames{std::string(animation.name.Text(), animation.name.Length()),
                                         animation.FrameCount(), animation.FrameRate()});
  }
  return animations;
}

std::string BaseSymbol(const std::string& baseName) {
  const std::string clean = CleanBytes(baseName);
  return !clean.empty() && clean[0] >= '0' && clean[0] <= '9' ? "_" + clean : clean;
}

std::string RateText(float rate) {
  // Fixed notation (no exponent, which some engines' number readers lack),
  // with the fewest decimals that read back as the same float.
  char text[128];
  for (int decimals = 0; decimals <= 60; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(rate));
    if (std::strtof(text, nullptr) == rate) break;
  }
  return text;
}

SideFileTexts MakeSideFiles(const std::string& baseName, const std::vector<AnimationFrames>& animations) {
  const std::string base = BaseSymbol(baseName);
  SideFileTexts files;
  files.header = HeaderFileOpening(baseName, base) + MeshFrameHeaderLines(base);
  files.qc = QcFileOpening(baseName) + MeshFrameQcLine(base);
  files.framegroups = "// omrf2dpm-generated frame groups for " + CommentText(baseName) +
                      "\n// first frame, frame count, frames per second, loop // animation\n" +
                      FramegroupLine(0, 1, RateText(kReferenceRate), base + "_" + kReferenceName);
  std::set<std::string> taken = {kReferenceName};
  // Per cleaned name, the first suffix not yet found taken: the suffixes below
  // it stay taken, so many animations of one name are numbered in one pass.
  std::map<std::string, uint64_t> nextSuffix;
  std::vector<uint32_t> frameCounts;
  frameCounts.reserve(animations.size());
  for (const AnimationFrames& animation : animations) frameCounts.push_back(animation.frameCount);
  const FrameNumbering numbering(frameCounts);
  for (uint32_t a = 0; a < numbering.AnimationCount(); ++a) {
    const AnimationFrames& animation = animations[a];
    const std::string clean = CleanBytes(animation.name);
    std::string name = clean;
    if (taken.count(name)) {
      uint64_t& suffix = nextSuffix.emplace(clean, 2).first->second;
      for (name = clean + "_" + std::to_string(suffix); taken.count(name); name = clean + "_" + std::to_string(suffix))
        ++suffix;
      ++suffix;
    }
    if (name != clean)
      files.warnings.push_back("animation \"" + animation.name + "\" is written as " + base + "_" + name + ", as " +
                               base + "_" + clean + " is taken");
    taken.insert(name);

    const uint64_t start = numbering.Start(a);
    for (uint32_t k = 0; k < animation.frameCount; ++k) {
      files.header += AnimationFrameHeaderLine(base, name, k, start + k);
      files.qc += AnimationFrameQcWord(base, name, k);
    }
    files.header += AnimationEndHeaderLines(base, name, start, animation.frameCount);
    files.qc += AnimationEndQcText();
    files.framegroups += FramegroupLine(start, animation.frameCount, RateText(animation.frameRate), base + "_" + name);
  }
  files.header += HeaderFileClosing();
  return files;
}

}  // namespace ORVA
