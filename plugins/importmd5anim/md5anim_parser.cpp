/*
 * Turns MD5 animation text into an Md5Animation in one pass with the Md5Expect scanner helpers.
 * ParseMd5Animation reads the header, then sizes and zero-fills the joint and frame vectors from
 * its counts. It then runs the hierarchy, bounds, base-frame and frame parsers in file order. Each
 * step returns false at the first unexpected token, leaving the line and reason in error, and the
 * && chain stops there.
 */
#include "md5anim_parser.h"

#include <cmath>

namespace {

// Tokens per entry, used only for the size check in ParseHeader. A hierarchy entry is name,
// parent, mask and start index. A bounds or base-frame entry is two bracketed triples, ten tokens.
constexpr uint64_t kHierarchyEntryTokens = 4;
constexpr uint64_t kBoundsEntryTokens = 10;
constexpr uint64_t kBaseFrameEntryTokens = 10;
constexpr uint64_t kFrameBlockTokens = 3;  // "frame", number, "{"

// "(" then three reals then ")", each rounded to float32 (negated when asked).
bool NextBracketedFloats(Md5Scanner* scanner, float out[3], bool negate, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "(", error)) return false;
  for (int i = 0; i < 3; ++i) {
    double value;
    if (!Md5ExpectReal(scanner, "a number", &value, error)) return false;
    out[i] = static_cast<float>(negate ? -value : value);
  }
  return Md5ExpectKeyword(scanner, ")", error);
}

// "(" then three tokens of any kind then ")".
bool SkipBracketedTokens(Md5Scanner* scanner, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "(", error)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!Md5ExpectToken(scanner, "a bound", error)) return false;
  }
  return Md5ExpectKeyword(scanner, ")", error);
}

// The keyword and a count after it that must be above 0.
bool NextPositiveCount(Md5Scanner* scanner, const char* keyword, uint32_t* count, Md5Error* error) {
  int32_t value;
  if (!Md5ExpectKeyword(scanner, keyword, error) || !Md5ExpectInt(scanner, keyword, &value, error)) return false;
  // Negative counts are refused too, so the cast to uint32_t below never wraps; the message quotes
  // the token, e.g. numFrames -1.
  if (value <= 0) return Md5Fail(scanner, error, "%s %s is not above 0", keyword, Md5TokenForMessage(scanner).c_str());
  *count = static_cast<uint32_t>(value);
  return true;
}

bool ParseHeader(Md5Scanner* scanner, Md5Animation* animation, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "10", error) || !Md5ExpectKeyword(scanner, "commandline", error) ||
      !Md5ExpectToken(scanner, "a command line", error)) {
    return false;
  }
  if (!NextPositiveCount(scanner, "numFrames", &animation->frameCount, error) ||
      !NextPositiveCount(scanner, "numJoints", &animation->jointCount, error)) {
    return false;
  }
  double rate;
  if (!Md5ExpectKeyword(scanner, "frameRate", error) || !Md5ExpectReal(scanner, "frameRate", &rate, error)) {
    return false;
  }
  // The converter plays animations at a finite rate above 0 only; a rate it
  // would refuse later is refused here, where the file can be named.
  const float storedRate = static_cast<float>(rate);
  // The rate is rounded to float32 before the test, so 1e60 becomes infinite and a tiny positive
  // value becomes 0, and both are refused; the negated > also catches NaN.
  if (!(storedRate > 0.0f) || !std::isfinite(storedRate)) {
    return Md5Fail(scanner, error, "frameRate %s is not a finite number above 0", Md5TokenForMessage(scanner).c_str());
  }
  animation->frameRate = storedRate;
  // Widened to 64 bits so the sums and products below cannot overflow, since each count is at most
  // 2^31 - 1.
  const uint64_t frames = animation->frameCount;
  const uint64_t joints = animation->jointCount;
  // The hierarchy, bounds, base frame and frame headers alone take this many tokens.
  const uint64_t leastTokens = joints * (kHierarchyEntryTokens + kBaseFrameEntryTokens) +
                               frames * (kBoundsEntryTokens + kFrameBlockTokens);
  // Example: F = 100000, J = 1 needs 1 * 14 + 100000 * 13 = 1300014 tokens, so a short file is
  // refused before anything is allocated.
  if (!TextCanHoldTokens(scanner, leastTokens)) {
    return Md5Fail(scanner, error, "numFrames %u and numJoints %u are more than the rest of the file can hold",
                   animation->frameCount, animation->jointCount);
  }
  // The frame table is F x J records, bounded by the vector limit.
  if (frames * joints > OXP::orlVector<Md5FrameValues>::MaxCount()) {
    // Keeping F * J within MaxCount also keeps the uint32_t product F * J passed to Allocate in
    // ParseMd5Animation from overflowing.
    return Md5Fail(scanner, error, "numFrames %u times numJoints %u is above %u", animation->frameCount,
                   animation->jointCount, OXP::orlVector<Md5FrameValues>::MaxCount());
  }
  // The announced component count is read as any token and dropped; frames are read by each
  // joint's mask instead.
  return Md5ExpectKeyword(scanner, "numAnimatedComponents", error) &&
         Md5ExpectToken(scanner, "numAnimatedComponents", error);
}

bool ParseHierarchy(Md5Scanner* scanner, Md5Animation* animation, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "hierarchy", error) || !Md5ExpectKeyword(scanner, "{", error)) return false;
  // joints already holds J entries, allocated in ParseMd5Animation, so exactly J hierarchy entries
  // are read.
  for (Md5AnimJoint& joint : animation->joints) {
    if (!Md5ExpectToken(scanner, "a joint name", error)) return false;
    // The length is checked before Assign, so an overlong name is never copied.
    if (scanner->tokenLength > OXP::kStringLengthLimit) {
      return Md5Fail(scanner, error, "a joint name of %u bytes is longer than %u", scanner->tokenLength,
                     OXP::kStringLengthLimit);
    }
    joint.name.Assign(scanner->tokenStart, scanner->tokenLength);
    int32_t mask;
    // Parent and start index are consumed as tokens of any kind and dropped. The mask is kept with
    // all its bits, though later steps use only the low six.
    if (!Md5ExpectToken(scanner, "a parent index", error) || !Md5ExpectInt(scanner, "a component mask", &mask, error) ||
        !Md5ExpectToken(scanner, "a start index", error)) {
      return false;
    }
    joint.mask = mask;
  }
  return Md5ExpectKeyword(scanner, "}", error);
}

bool SkipBounds(Md5Scanner* scanner, uint32_t frameCount, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "bounds", error) || !Md5ExpectKeyword(scanner, "{", error)) return false;
  for (uint32_t f = 0; f < frameCount; ++f) {
    // Two bracketed triples per frame; only the brackets are checked, not what lies between them.
    if (!SkipBracketedTokens(scanner, error) || !SkipBracketedTokens(scanner, error)) return false;
  }
  return Md5ExpectKeyword(scanner, "}", error);
}

bool ParseBaseFrame(Md5Scanner* scanner, Md5Animation* animation, Md5Error* error) {
  if (!Md5ExpectKeyword(scanner, "baseframe", error) || !Md5ExpectKeyword(scanner, "{", error)) return false;
  for (Md5AnimJoint& joint : animation->joints) {
    if (!NextBracketedFloats(scanner, joint.basePosition, false, error) ||
        !NextBracketedFloats(scanner, joint.baseRotation, true, error)) {
      return false;
    }
    // x, y and z are already negated, which leaves their squares unchanged. Example: (-0.5, -0.5,
    // -0.5) gives t = 0.25 and w = 0.5; (-1, -1, 0) gives t = -1, so w is 0 rather than sqrt of a
    // negative.
    const double x = joint.baseRotation[0], y = joint.baseRotation[1], z = joint.baseRotation[2];
    const double t = 1.0 - x * x - y * y - z * z;
    joint.baseRotation[3] = static_cast<float>(t >= 0.0 ? std::sqrt(t) : 0.0);
  }
  return Md5ExpectKeyword(scanner, "}", error);
}

// Frame f: "frame", f, "{", the animated components joint by joint, and "}"
// when another frame follows; the last frame's closing brace is not read.
bool ParseFrames(Md5Scanner* scanner, Md5Animation* animation, Md5Error* error) {
  const uint32_t frameCount = animation->frameCount;
  for (uint32_t f = 0; f < frameCount; ++f) {
    // Each frame but the first opens by reading the previous frame's }, which is why the last
    // frame's } is never read and the text may end right after its values.
    if (f > 0 && !Md5ExpectKeyword(scanner, "}", error)) return false;
    int32_t number;
    if (!Md5ExpectKeyword(scanner, "frame", error) || !Md5ExpectInt(scanner, "a frame number", &number, error)) {
      return false;
    }
    // A negative frame number wraps to a large unsigned value and so never matches f.
    if (static_cast<uint32_t>(number) != f) {
      return Md5Fail(scanner, error, "expected frame number %u, found %s", f, Md5TokenForMessage(scanner).c_str());
    }
    if (!Md5ExpectKeyword(scanner, "{", error)) return false;
    for (uint32_t j = 0; j < animation->jointCount; ++j) {
      const int32_t mask = animation->joints[j].mask;
      Md5FrameValues& record = animation->frames[j * frameCount + f];
      for (int c = 0; c < kMd5ComponentCount; ++c) {
        // Only components whose mask bit is set are read, x, y, z then rotation x, y, z; the rest
        // keep their zero. Example: with F = 2, joint 1 in frame 0 is record 2, and mask 40 (8 |
        // 32) reads rotation x then z.
        if (!(mask & (1 << c))) continue;
        double value;
        if (!Md5ExpectReal(scanner, "a frame value", &value, error)) return false;
        // Rotation components (c >= 3) are stored negated.
        record.values[c] = static_cast<float>(c >= 3 ? -value : value);
      }
    }
  }
  return true;
}

}  // namespace

bool ParseMd5Animation(const char* text, uint32_t size, Md5Animation* animation, Md5Error* error) {
  Md5Scanner scanner;
  if (!Md5StartWithKeyword(&scanner, text, size, "MD5Version", error) || !ParseHeader(&scanner, animation, error)) {
    return false;
  }
  // Allocated only after ParseHeader has checked both counts against the text and the vector
  // limit.
  animation->joints.Allocate(animation->jointCount);
  animation->frames.Allocate(animation->frameCount * animation->jointCount);
  // Zero-fills every record, including slot 6 (w), which no step writes.
  for (Md5FrameValues& record : animation->frames) {
    for (float& value : record.values) value = 0.0f;
  }
  // Each parser starts where the previous one stopped; the first false ends the chain with its
  // reason in error.
  return ParseHierarchy(&scanner, animation, error) && SkipBounds(&scanner, animation->frameCount, error) &&
         ParseBaseFrame(&scanner, animation, error) && ParseFrames(&scanner, animation, error);
}
