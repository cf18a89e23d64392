// Draws a contact sheet of a DPM model: one tile per chosen frame, in rows
// of ceil(sqrt(n)) tiles, each labelled with the frame's index and name.
// Every tile uses one orthographic camera fitted to the skinned vertices of
// all shown frames (so the tiles share one scale and motion shows), a depth
// buffer, both faces of every triangle, and Lambert shading from the skinned
// normals interpolated over each triangle, plus ambient light. Each mesh has
// its own flat colour. The bounds stored in the file are not used.
//
// Tile geometry (the tests rely on it): a sheet of W x H pixels with c
// columns and r rows has tiles of (W / c) x (H / r) pixels; the top
// kLabelHeight rows of a tile hold its label, and the model is drawn in the
// rest, inset on every side by TileMargin pixels: kMarginPercent of the
// smaller side of that rest, rounded down, and at least kMinMargin. The
// fitted box of the projected vertices is centred in the inset area at the
// largest scale that fits; a pixel is covered when its centre is inside a
// triangle.
//
// Views name the direction the camera looks from. The axis views (+x ... -z)
// are the model's own axes; the named ones are taken around the model stood
// upright by --up: front +x, back -x, side +y, top from above, three-quarter
// from +x +y and above. Horizontal views keep the model's up axis up on the
// screen; from above or below, +x is up on the screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dpm_model.h"

namespace om::preview {

enum class View { kFront, kBack, kSide, kTop, kThreeQuarter, kPlusX, kMinusX, kPlusY, kMinusY, kPlusZ, kMinusZ };
enum class UpAxis { kZ, kY };

inline constexpr int kLabelHeight = 12;
inline constexpr int kMarginPercent = 5;
inline constexpr int kMinMargin = 2;
inline constexpr uint8_t kBackground[3] = {48, 52, 60};
// Distinct flat colours, one per mesh in turn.
inline constexpr uint8_t kMeshColours[8][3] = {{230, 160, 90},  {110, 180, 230}, {150, 210, 120}, {220, 120, 160},
                                               {200, 200, 110}, {160, 130, 220}, {120, 210, 200}, {230, 110, 100}};

struct SheetOptions {
  std::vector<uint32_t> frames;  // indices below the model's frame count
  int width = 1024;
  int height = 1024;
  View view = View::kFront;
  UpAxis up = UpAxis::kZ;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes per pixel
};

// The tile grid for n tiles: columns and rows.
void TileGrid(size_t tiles, int* columns, int* rows);

// The inset between a tile's drawing area (below its label) and the model.
int TileMargin(int tileWidth, int tileHeight);

// False with a message when the tiles would be too small to draw in.
bool CheckSheetSize(const SheetOptions& options, std::string* error);

// Fills *image; false with a message when the triangles would take too long
// to draw (they cover the sheet millions of times over). Precondition:
// CheckModel(model).Drawable(), CheckSheetSize(options), at least one frame.
bool DrawContactSheet(const om::dpm::Model& model, const SheetOptions& options, Image* image, std::string* error);

}  // namespace om::preview
