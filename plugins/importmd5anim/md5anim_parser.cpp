#include "md5anim_parser.h"

#include <cmath>

#include "md5_scanner.h"

namespace {

constexpr uint64_t kHierarchyEntryTokens = 4;
constexpr uint64_t kBoundsEntryTokens = 10;
constexpr uint64_t kBaseFrameEntryTokens = 10;
constexpr uint64_t kFrameBlockTokens = 3;  // "frame", number, "{"

bool SkipTokens(Md5Scanner* scanner, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ScanToken(scanner)) return false;
  }
  return true;
}

// "(" then three reals then ")", each rounded to float32 (negated when asked).
bool NextBracketedFloats(Md5Scanner* scanner, float out[3], bool negate) {
  if (!NextTokenIs(scanner, "(")) return false;
  for (int i = 0; i < 3; ++i) {
    double value;
    if (!NextTokenReal(scanner, &value)) return false;
    out[i] = static_cast<float>(negate ? -value : value);
  }
  return NextTokenIs(scanner, ")");
}

// A count that must be above 0 and fit the rest of the text.
bool NextPositiveCount(Md5Scanner* scanner, uint32_t* count) {
  int32_t value;
  if (!NextTokenInt(scanner, &value) || value <= 0) return false;
  *count = static_cast<uint32_t>(value);
  return true;
}

bool ParseHeader(Md5Scanner* scanner, Md5Animation* animation) {
  if (!TokenIs(scanner, "MD5Version") || !NextTokenIs(scanner, "10") || !NextTokenIs(scanner, "commandline") ||
      !ScanToken(scanner)) {
    return false;
  }
  double rate;
  if (!NextTokenIs(scanner, "numFrames") || !NextPositiveCount(scanner, &animation->frameCount) ||
      !NextTokenIs(scanner, "numJoints") || !NextPositiveCount(scanner, &animation->jointCount) ||
      !NextTokenIs(scanner, "frameRate") || !NextTokenReal(scanner, &rate) || rate == 0.0) {
    return false;
  }
  animation->frameRate = static_cast<float>(rate);
  const uint64_t frames = animation->frameCount;
  const uint64_t joints = animation->jointCount;
  // The hierarchy, bounds, base frame and frame headers alone take this many tokens.
  const uint64_t leastTokens = joints * (kHierarchyEntryTokens + kBaseFrameEntryTokens) +
                               frames * (kBoundsEntryTokens + kFrameBlockTokens);
  if (!TextCanHoldTokens(scanner, leastTokens)) return false;
  // The frame table is F x J records, bounded by the vector limit.
  if (frames * joints > OXP::orlVector<Md5FrameValues>::MaxCount()) return false;
  return NextTokenIs(scanner, "numAnimatedComponents") && ScanToken(scanner);
}

bool ParseHierarchy(Md5Scanner* scanner, Md5Animation* animation) {
  if (!NextTokenIs(scanner, "hierarchy") || !NextTokenIs(scanner, "{")) return false;
  for (Md5AnimJoint& joint : animation->joints) {
    if (!ScanToken(scanner)) return false;
    joint.name.Assign(scanner->tokenStart, scanner->tokenLength);
    int32_t mask;
    if (!ScanToken(scanner) || !NextTokenInt(scanner, &mask) || !ScanToken(scanner)) return false;
    joint.mask = mask;
  }
  return NextTokenIs(scanner, "}");
}

bool SkipBounds(Md5Scanner* scanner, uint32_t frameCount) {
  if (!NextTokenIs(scanner, "bounds") || !NextTokenIs(scanner, "{")) return false;
  for (uint32_t f = 0; f < frameCount; ++f) {
    if (!NextTokenIs(scanner, "(") || !SkipTokens(scanner, 3) || !NextTokenIs(scanner, ")") ||
        !NextTokenIs(scanner, "(") || !SkipTokens(scanner, 3) || !NextTokenIs(scanner, ")")) {
      return false;
    }
  }
  return NextTokenIs(scanner, "}");
}

bool ParseBaseFrame(Md5Scanner* scanner, Md5Animation* animation) {
  if (!NextTokenIs(scanner, "baseframe") || !NextTokenIs(scanner, "{")) return false;
  for (Md5AnimJoint& joint : animation->joints) {
    if (!NextBracketedFloats(scanner, joint.basePosition, false) ||
        !NextBracketedFloats(scanner, joint.baseRotation, true)) {
      return false;
    }
    const double x = joint.baseRotation[0], y = joint.baseRotation[1], z = joint.baseRotation[2];
    const double t = 1.0 - x * x - y * y - z * z;
    joint.baseRotation[3] = static_cast<float>(t >= 0.0 ? std::sqrt(t) : 0.0);
  }
  return NextTokenIs(scanner, "}");
}

// Frame f: "frame", f, "{", the animated components joint by joint, and "}"
// when another frame follows; the last frame's closing brace is not read.
bool ParseFrames(Md5Scanner* scanner, Md5Animation* animation) {
  const uint32_t frameCount = animation->frameCount;
  for (uint32_t f = 0; f < frameCount; ++f) {
    if (f > 0 && !NextTokenIs(scanner, "}")) return false;
    int32_t number;
    if (!NextTokenIs(scanner, "frame") || !NextTokenInt(scanner, &number) || static_cast<uint32_t>(number) != f ||
        !NextTokenIs(scanner, "{")) {
      return false;
    }
    for (uint32_t j = 0; j < animation->jointCount; ++j) {
      const int32_t mask = animation->joints[j].mask;
      Md5FrameValues& record = animation->frames[j * frameCount + f];
      for (int c = 0; c < kMd5ComponentCount; ++c) {
        if (!(mask & (1 << c))) continue;
        double value;
        if (!NextTokenReal(scanner, &value)) return false;
        // Rotation components (c >= 3) are stored negated.
        record.values[c] = static_cast<float>(c >= 3 ? -value : value);
      }
    }
  }
  return true;
}

}  // namespace

bool ParseMd5Animation(const char* text, uint32_t size, Md5Animation* animation) {
  Md5Scanner scanner;
  if (!Md5ScannerStart(&scanner, text, size) || !ParseHeader(&scanner, animation)) return false;
  animation->joints.Allocate(animation->jointCount);
  animation->frames.Allocate(animation->frameCount * animation->jointCount);
  for (Md5FrameValues& record : animation->frames) {
    for (float& value : record.values) value = 0.0f;
  }
  return ParseHierarchy(&scanner, animation) && SkipBounds(&scanner, animation->frameCount) &&
         ParseBaseFrame(&scanner, animation) && ParseFrames(&scanner, animation);
}
