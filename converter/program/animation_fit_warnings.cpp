/*
 * Turns each binding's track fit into one warning text. The first line names the animation. An
 * indented line follows for stray tracks and another for untracked bones, each quoting up to
 * kFitNamesShown names and counting the rest.
 */
#include "animation_fit_warnings.h"

#include "messages.h"
#include "track_fit.h"

namespace ORVA {

namespace {

// A name in quotes, with control bytes shown as '?' so it cannot break the line.
std::string Quoted(const std::string& name) {
  std::string text = "\"";
  // Only bytes below 0x20 become '?'. The unsigned cast keeps bytes from 0x80 upward, which are
  // negative as signed char.
  for (char c : name) text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return text + "\"";
}

// "a", "b" and 3 more
std::string NameList(const std::vector<std::string>& names, uint32_t count) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + Quoted(names[i]);
  // For example, 7 stray tracks with 5 names kept ends the list in " and 2 more".
  if (count > names.size()) text += " and " + std::to_string(count - names.size()) + " more";
  return text;
}

}  // namespace

std::vector<std::string> AnimationFitWarnings(const SequenceSet& sequences) {
  std::vector<std::string> warnings;
  for (uint32_t a = 0; a < sequences.Count(); ++a) {
    const SequenceBinding& binding = sequences.Binding(a);
    const TrackFit fit = CheckTrackFit(binding, kFitNamesShown);
    // A binding that fits adds nothing, so an empty result means every animation fits.
    if (fit.strayTrackCount == 0 && fit.untrackedBoneCount == 0) continue;
    const OXP::orlString& name = binding.animation->name;
    std::string text = "animation " + Quoted(std::string(name.Text(), name.Length())) + " does not fit the skeleton";
    if (fit.strayTrackCount != 0) {
      text += "\n" + std::string(kDetailIndent) + std::to_string(fit.strayTrackCount) + " of its " +
              std::to_string(fit.trackCount) + " tracks name no bone and have no effect: " +
              NameList(fit.strayTracks, fit.strayTrackCount);
    }
    if (fit.untrackedBoneCount != 0) {
      text += "\n" + std::string(kDetailIndent) + std::to_string(fit.untrackedBoneCount) + " of the skeleton's " +
              std::to_string(fit.boneCount) + " bones have no track and keep their bind pose: " +
              NameList(fit.untrackedBones, fit.untrackedBoneCount);
    }
    warnings.push_back(text);
  }
  return warnings;
}

}  // namespace ORVA
