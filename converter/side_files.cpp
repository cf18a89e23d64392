/*
 * Builds the .qh and .qc texts. AnimationFramesOf copies each bound animation's name, frame count
 * and rate in sequence order. MakeSideFiles then numbers the frames consecutively after the
 * reference frame, adding one line per frame and a closing block per animation.
 */
#include "side_files.h"

#include "side_file_text.h"

namespace ORVA {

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

SideFileTexts MakeSideFiles(const std::string& baseName, const std::vector<AnimationFrames>& animations) {
  SideFileTexts files;
  files.header = HeaderFileOpening(baseName) + MeshFrameHeaderLines(baseName);
  files.qc = QcFileOpening(baseName) + MeshFrameQcLine(baseName);
  // For example, frame counts 3 and 2 number the first animation's frames 1 to 3 and the second's
  // 4 to 5, ending with next at 6. The 64-bit counter keeps the sum of many 32-bit counts from
  // wrapping.
  uint64_t next = 1;  // frame 0 is the reference pose
  for (const AnimationFrames& animation : animations) {
    const uint64_t start = next;
    for (uint32_t k = 0; k < animation.frameCount; ++k) {
      files.header += AnimationFrameHeaderLine(baseName, animation.name, k, start + k);
      // The qc entry uses the animation-local index k only, while the header also gets the global
      // frame number.
      files.qc += AnimationFrameQcWord(baseName, animation.name, k);
    }
    next = start + animation.frameCount;
    files.header += AnimationEndHeaderLines(baseName, animation.name, start, animation.frameCount);
    files.qc += AnimationEndQcText();
  }
  files.header += HeaderFileClosing();
  return files;
}

}  // namespace ORVA
