/*
 * Builds and draws the text of tile labels with stb_easy_font. FrameLabel measures candidate
 * strings with LabelWidth and shortens the name until one fits. DrawLabel then turns the chosen
 * text into the font's quads and paints each one as a solid rectangle straight into the image's
 * rgb bytes.
 */
#include "label_font.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace om::preview {

namespace {

std::string Printable(const std::string& name) {
  std::string text;
  // One '?' per byte, so a character of several UTF-8 bytes shows as several.
  for (unsigned char c : name) text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return text;
}

// Where the "_<k>" of "<animation>_<k>" starts, or npos.
size_t FrameNumberStart(const std::string& name) {
  const size_t underscore = name.rfind('_');
  // Example: "walk_12" gives 4, and "walk_" or "a_b" gives npos.
  if (underscore == std::string::npos || underscore + 1 == name.size()) return std::string::npos;
  for (size_t i = underscore + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return std::string::npos;
  return underscore;
}

}  // namespace

int LabelWidth(const std::string& text) {
  std::string copy = text;  // the font's interface takes a mutable string
  return stb_easy_font_width(&copy[0]);
}

std::string FrameLabel(uint32_t index, const std::string& name, int maxWidth) {
  const std::string number = std::to_string(index);
  const std::string shown = Printable(name);
  const std::string whole = number + " " + shown;
  if (LabelWidth(whole) <= maxWidth) return whole;
  // Without a frame number the whole name is the part that gets cut.
  size_t split = FrameNumberStart(shown);
  if (split == std::string::npos) split = shown.size();
  const std::string frame = shown.substr(split);
  // keep runs from split - 1 down to 1, so at least one character of the animation stays. Example:
  // "walk_forward_12" has split 12 and tries "walk_forwar~_12", then "walk_forwa~_12", and so on.
  for (size_t keep = split; keep-- > 1;) {
    const std::string cut = number + " " + shown.substr(0, keep) + "~" + frame;
    if (LabelWidth(cut) <= maxWidth) return cut;
  }
  if (!frame.empty() && LabelWidth(number + " " + frame) <= maxWidth) return number + " " + frame;
  // The index alone is returned even when it is wider than maxWidth; DrawLabel then clips it.
  return number;
}

void DrawLabel(const std::string& text, int x, int y, int clipRight, int clipBottom, const uint8_t colour[3],
               Image* image) {
  // Keep the characters that fit whole.
  std::string shown;
  for (char c : text) {
    std::string longer = shown + c;
    // Each prefix is measured whole, so the kept text never ends past clipRight.
    if (x + stb_easy_font_width(&longer[0]) > clipRight) break;
    shown = longer;
  }
  if (shown.empty()) return;
  // About 270 bytes of quads per character.
  std::vector<char> quads(shown.size() * 400 + 400);
  const int count = stb_easy_font_print(static_cast<float>(x), static_cast<float>(y), &shown[0], nullptr,
                                        quads.data(), static_cast<int>(quads.size()));
  // Matches the 16-byte vertex stb_easy_font writes, four per quad; memcpy reads them out of the
  // char buffer without assuming alignment.
  struct Vertex {
    float x, y, z;
    unsigned char colour[4];
  };
  for (int q = 0; q < count; ++q) {
    // Each quad is an axis-aligned rectangle: corners 0 (top left) and 2 (bottom right).
    Vertex topLeft, bottomRight;
    std::memcpy(&topLeft, quads.data() + (4 * q) * sizeof(Vertex), sizeof(Vertex));
    std::memcpy(&bottomRight, quads.data() + (4 * q + 2) * sizeof(Vertex), sizeof(Vertex));
    // Corners are truncated to whole pixels and clipped to both the image and the clip rectangle;
    // the colour bytes the font wrote are not used.
    const int x0 = static_cast<int>(topLeft.x);
    const int y0 = static_cast<int>(topLeft.y);
    const int x1 = std::min(static_cast<int>(bottomRight.x), std::min(clipRight, image->width));
    const int y1 = std::min(static_cast<int>(bottomRight.y), std::min(clipBottom, image->height));
    for (int py = std::max(y0, 0); py < y1; ++py)
      for (int px = std::max(x0, 0); px < x1; ++px) {
        uint8_t* pixel = &image->rgb[(static_cast<size_t>(py) * image->width + px) * 3];
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
      }
  }
}

}  // namespace om::preview
