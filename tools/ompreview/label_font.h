// Frame labels on the contact sheet, drawn with a small public-domain bitmap
// font (stb_easy_font): about 6 pixels per character, 7 pixels high.
#pragma once
#include <cstdint>
#include <string>

#include "contact_sheet.h"

namespace om::preview {

// The width of text in pixels.
int LabelWidth(const std::string& text);

// A frame's label, at most maxWidth pixels wide: "<index> <name>" when it
// fits (bytes outside printable ASCII shown as '?'). Otherwise a name
// "<animation>_<k>" keeps its frame number k and loses the end of its
// animation, marked by '~' ("137 walk_fo~_12"; other names lose their end);
// when not even one character of the animation fits, "<index> _<k>", then
// the index alone.
std::string FrameLabel(uint32_t index, const std::string& name, int maxWidth);

// Draws text with its top left at (x, y), clipped to x < clipRight and
// y < clipBottom; characters that do not fit whole are left out.
void DrawLabel(const std::string& text, int x, int y, int clipRight, int clipBottom, const uint8_t colour[3],
               Image* image);

}  // namespace om::preview
