/*
 * Renders the chosen frames of a model into one RGB image laid out as a grid of tiles.
 * DrawContactSheet skins and projects every frame through the basis ViewBasis picks, then fits one
 * shared centre and scale over all of them with FitCamera. Only then does it fill the image and
 * rasterise each tile's triangles through a single Canvas. The Canvas holds one depth buffer and
 * one pixel-test budget for the whole sheet, so tiles are kept apart only by their clip
 * rectangles. A model that spends the budget fails partway through the sheet. Labels and separator
 * lines go on after each tile's triangles.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "label_font.h"
#include "skinning.h"

namespace om::preview {

namespace {

constexpr uint8_t kLabelColour[3] = {235, 235, 235};
constexpr uint8_t kSeparatorColour[3] = {80, 86, 98};
// The floor of every shaded intensity: a face lit edge-on still shows at 30% of its mesh colour.
constexpr float kAmbient = 0.3f;
// Pixels tested over all triangles of a sheet. A real model covers each tile
// a few times over; a file whose triangles cover the sheet millions of times
// is refused rather than drawn for minutes.
constexpr uint64_t kPixelTestBudget = 1ull << 31;

// An orthonormal camera frame with right × up = toward, so projecting a vertex takes three dot
// products.
struct Basis {
  Vec3 right, up, toward;  // toward: from the model to the camera
};

Vec3 Scaled(Vec3 v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }
Vec3 Sum(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalised(Vec3 v) {
  const float length = std::sqrt(Dot(v, v));
  return length > 0.0f ? Scaled(v, 1.0f / length) : v;
}

// A Y-up model turned so that its +y points along +z.
Vec3 ToZUp(Vec3 v, UpAxis up) { return up == UpAxis::kY ? Vec3{v.x, -v.z, v.y} : v; }

// The camera looks at the upright model from `toward`, with z up on the
// screen.
Basis HorizontalBasis(Vec3 toward) {
  toward = Normalised(toward);
  // right is z × toward, so a toward with no horizontal part would give a zero vector here;
  // AxisBasis sends such views to VerticalBasis instead. Example: toward (1, 0, 0) gives right (0,
  // 1, 0) and up (0, 0, 1).
  const Vec3 right = Normalised(Cross(Vec3{0, 0, 1}, toward));
  return Basis{right, Cross(toward, right), toward};
}

// From straight above (sign 1) or below (sign -1), the model's +x up on the
// screen.
Basis VerticalBasis(float sign) {
  const Vec3 toward{0, 0, sign};
  const Vec3 up{1, 0, 0};
  // For sign 1, right is (0, -1, 0): looking down with +x up, +y lies to the left, and right × up
  // still equals toward.
  return Basis{Cross(up, toward), up, toward};
}

// An axis of the model, turned upright like its vertices.
Basis AxisBasis(Vec3 axis, UpAxis up) {
  const Vec3 toward = ToZUp(axis, up);
  // Axes are unit vectors, so a non-zero z after turning is exactly ±1 and serves as the sign.
  // With Y up, +y becomes +z and is seen from above, while +z becomes -y and is a horizontal view.
  return toward.z != 0.0f ? VerticalBasis(toward.z) : HorizontalBasis(toward);
}

Basis ViewBasis(View view, UpAxis up) {
  switch (view) {
    case View::kFront: return HorizontalBasis(Vec3{1, 0, 0});
    case View::kBack: return HorizontalBasis(Vec3{-1, 0, 0});
    case View::kSide: return HorizontalBasis(Vec3{0, 1, 0});
    case View::kTop: return VerticalBasis(1.0f);
    case View::kThreeQuarter: return HorizontalBasis(Vec3{1, 1, 0.6f});
    case View::kPlusX: return AxisBasis(Vec3{1, 0, 0}, up);
    case View::kMinusX: return AxisBasis(Vec3{-1, 0, 0}, up);
    case View::kPlusY: return AxisBasis(Vec3{0, 1, 0}, up);
    case View::kMinusY: return AxisBasis(Vec3{0, -1, 0}, up);
    case View::kPlusZ: return AxisBasis(Vec3{0, 0, 1}, up);
    case View::kMinusZ: return AxisBasis(Vec3{0, 0, -1}, up);
  }
  // Reached only for a value outside the enumerators; it falls back to the front view.
  return HorizontalBasis(Vec3{1, 0, 0});
}

// One frame's vertices on the screen plane: x right, y up, depth toward the
// camera, and the Lambert intensity of each.
struct Projected {
  std::vector<float> x, y, depth, light;
};

Projected Project(const SkinnedFrame& skinned, const Basis& basis, UpAxis up) {
  // The light comes mostly from the camera, a little from above and from the screen's left, so it
  // follows the view rather than the model.
  const Vec3 lightDirection =
      Normalised(Sum(Sum(Scaled(basis.toward, 0.8f), Scaled(basis.up, 0.5f)), Scaled(basis.right, -0.3f)));
  Projected out;
  const size_t count = skinned.positions.size();
  out.x.resize(count);
  out.y.resize(count);
  out.depth.resize(count);
  out.light.resize(count);
  for (size_t v = 0; v < count; ++v) {
    const Vec3 p = ToZUp(skinned.positions[v], up);
    out.x[v] = Dot(p, basis.right);
    out.y[v] = Dot(p, basis.up);
    out.depth[v] = Dot(p, basis.toward);
    const Vec3 n = Normalised(ToZUp(skinned.normals[v], up));
    // Both faces are lit: a normal facing away counts as facing the light.
    const float lambert = std::fabs(Dot(n, lightDirection));
    // Example: a normal at 60 degrees to the light gives lambert 0.5 and light 0.3 + 0.7 × 0.5 =
    // 0.65. A NaN dot product falls back to the ambient 0.3. A zero normal stays zero after
    // Normalised and also gets 0.3.
    out.light[v] = kAmbient + (1.0f - kAmbient) * (std::isfinite(lambert) ? std::min(lambert, 1.0f) : 0.0f);
  }
  return out;
}

// Maps projected coordinates into a tile: the fitted box's centre goes to the
// drawing area's centre.
struct Fit {
  float centreX = 0.0f, centreY = 0.0f, scale = 1.0f;
};

Fit FitCamera(const std::vector<Projected>& frames, float areaWidth, float areaHeight) {
  float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (const Projected& frame : frames)
    for (size_t v = 0; v < frame.x.size(); ++v) {
      // Vertices with a non-finite coordinate are left out of the bounds; Triangle later skips any
      // triangle that uses them.
      if (!std::isfinite(frame.x[v]) || !std::isfinite(frame.y[v])) continue;
      minX = std::min(minX, frame.x[v]);
      maxX = std::max(maxX, frame.x[v]);
      minY = std::min(minY, frame.y[v]);
      maxY = std::max(maxY, frame.y[v]);
    }
  Fit fit;
  if (!(minX <= maxX)) return fit;  // nothing finite to show
  // Halving before adding keeps the centre finite where min + max would overflow. Example: x over
  // [-2, 6] and y over [0, 4] in a 100 x 50 area give centre (2, 2) and scale min(100 / 8, 50 / 4)
  // = 12.5.
  fit.centreX = minX / 2 + maxX / 2;
  fit.centreY = minY / 2 + maxY / 2;
  const float extentX = maxX - minX;
  const float extentY = maxY - minY;
  float scale = std::numeric_limits<float>::infinity();
  if (extentX > 0.0f && std::isfinite(extentX)) scale = std::min(scale, areaWidth / extentX);
  if (extentY > 0.0f && std::isfinite(extentY)) scale = std::min(scale, areaHeight / extentY);
  // An axis of zero or infinite extent sets no limit; when neither axis does (every vertex on one
  // point), the scale stays infinite and becomes 1.
  fit.scale = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  return fit;
}

class Canvas {
 public:
  // image must outlive the Canvas and already have its width, height and rgb size set; the depth
  // buffer is sized from them once.
  Canvas(Image* image) : image_(image), depth_(static_cast<size_t>(image->width) * image->height) {}

  void Fill(int x0, int y0, int x1, int y1, const uint8_t colour[3]) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image_->width);
    y1 = std::min(y1, image_->height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, colour, 1.0f);
  }

  // Larger depth is nearer the camera, so negative infinity lets the first finite depth at a pixel
  // win.
  void ClearDepth() { std::fill(depth_.begin(), depth_.end(), -std::numeric_limits<float>::infinity()); }

  // A triangle in pixel coordinates, drawn where pixel centres fall inside it
  // and inside the clip rectangle [cx0, cx1) x [cy0, cy1). False when the
  // pixel budget is spent.
  bool Triangle(const float x[3], const float y[3], const float depth[3], const float light[3],
                const uint8_t colour[3], int cx0, int cy0, int cx1, int cy1) {
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || !std::isfinite(depth[k])) return true;
    const float area = Edge(x[0], y[0], x[1], y[1], x[2], y[2]);
    // Zero or NaN area is skipped, which also keeps the divisions below finite.
    if (!(area != 0.0f) || !std::isfinite(area)) return true;
    const float left = std::max(std::floor(std::min({x[0], x[1], x[2]})), static_cast<float>(cx0));
    const float right = std::min(std::ceil(std::max({x[0], x[1], x[2]})), static_cast<float>(cx1));
    const float top = std::max(std::floor(std::min({y[0], y[1], y[2]})), static_cast<float>(cy0));
    const float bottom = std::min(std::ceil(std::max({y[0], y[1], y[2]})), static_cast<float>(cy1));
    if (!(left < right) || !(top < bottom)) return true;
    // The whole clipped bounding box is charged, covered or not, before any pixel is tested; one
    // triangle bigger than what is left ends the sheet.
    const uint64_t pixels = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
    if (pixels > budget_) return false;
    budget_ -= pixels;
    for (int py = static_cast<int>(top); py < static_cast<int>(bottom); ++py) {
      const float sy = py + 0.5f;
      for (int px = static_cast<int>(left); px < static_cast<int>(right); ++px) {
        const float sx = px + 0.5f;
        // Dividing by the signed area makes the weights positive inside for either winding, which
        // is how both faces get drawn. Example: for (0,0), (4,0), (0,4), area 16, the pixel centre
        // (0.5, 0.5) gets weights 0.75, 0.125 and 0.125.
        const float w0 = Edge(x[1], y[1], x[2], y[2], sx, sy) / area;
        const float w1 = Edge(x[2], y[2], x[0], y[0], sx, sy) / area;
        const float w2 = Edge(x[0], y[0], x[1], y[1], sx, sy) / area;
        // A centre exactly on an edge has a zero weight and is kept, so both triangles sharing
        // that edge test it.
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        const float z = w0 * depth[0] + w1 * depth[1] + w2 * depth[2];
        float& stored = depth_[static_cast<size_t>(py) * image_->width + px];
        // At equal depth the earlier triangle stays, and a NaN depth never replaces the stored
        // one.
        if (!(z > stored)) continue;
        stored = z;
        Put(px, py, colour, w0 * light[0] + w1 * light[1] + w2 * light[2]);
      }
    }
    return true;
  }

 private:
  static float Edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  }

  void Put(int x, int y, const uint8_t colour[3], float intensity) {
    intensity = std::min(std::max(intensity, 0.0f), 1.0f);
    uint8_t* pixel = &image_->rgb[(static_cast<size_t>(y) * image_->width + x) * 3];
    // Example: colour 230 at intensity 0.5 writes 115.
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(std::lround(colour[c] * intensity));
  }

  Image* image_;
  std::vector<float> depth_;
  // Shared by every Triangle call on this canvas, so the limit applies to the sheet as a whole.
  uint64_t budget_ = kPixelTestBudget;
};

}  // namespace

void TileGrid(size_t tiles, int* columns, int* rows) {
  // Columns are the smallest c with c × c ≥ tiles, and rows are the fewest that hold the tiles.
  // Example: 10 tiles give 4 columns (3 × 3 = 9 is too few) and (10 + 3) / 4 = 3 rows.
  int c = 1;
  while (static_cast<size_t>(c) * c < tiles) ++c;
  *columns = c;
  *rows = static_cast<int>((tiles + c - 1) / c);
}

int TileMargin(int tileWidth, int tileHeight) {
  // Example: a 256 x 256 tile leaves a 256 x 244 drawing area and a margin of 244 × 5 / 100 = 12.
  // A 40 x 40 tile gives 28 × 5 / 100 = 1, raised to 2.
  return std::max(kMinMargin, std::min(tileWidth, tileHeight - kLabelHeight) * kMarginPercent / 100);
}

bool CheckSheetSize(const SheetOptions& options, std::string* error) {
  int columns, rows;
  TileGrid(options.frames.size(), &columns, &rows);
  const int tileWidth = options.width / columns;
  const int tileHeight = options.height / rows;
  const int margin = TileMargin(tileWidth, tileHeight);
  // At least 8 pixels must remain each way inside the margins. Example: 256 frames on 1024 x 1024
  // give 16 x 16 tiles of 64 pixels with margin 2, which pass (64 ≥ 12 and 64 ≥ 24).
  if (tileWidth < 2 * margin + 8 || tileHeight < kLabelHeight + 2 * margin + 8) {
    *error = "a sheet of " + std::to_string(options.width) + "x" + std::to_string(options.height) + " is too small for " +
             std::to_string(options.frames.size()) + " tiles";
    return false;
  }
  return true;
}

bool DrawContactSheet(const om::dpm::Model& model, const SheetOptions& options, Image* image, std::string* error) {
  int columns, rows;
  TileGrid(options.frames.size(), &columns, &rows);
  const int tileWidth = options.width / columns;
  const int tileHeight = options.height / rows;
  const int margin = TileMargin(tileWidth, tileHeight);
  const float areaWidth = static_cast<float>(tileWidth - 2 * margin);
  const float areaHeight = static_cast<float>(tileHeight - kLabelHeight - 2 * margin);

  const Basis basis = ViewBasis(options.view, options.up);
  std::vector<Projected> projected;
  projected.reserve(options.frames.size());
  SkinnedFrame skinned;
  // Every frame is projected before drawing because the fit needs all of them; skinned is reused
  // between frames.
  for (uint32_t frame : options.frames) {
    SkinFrame(model, frame, &skinned);
    projected.push_back(Project(skinned, basis, options.up));
  }
  const Fit fit = FitCamera(projected, areaWidth, areaHeight);

  image->width = options.width;
  image->height = options.height;
  image->rgb.assign(static_cast<size_t>(image->width) * image->height * 3, 0);
  Canvas canvas(image);
  canvas.Fill(0, 0, image->width, image->height, kBackground);
  // The depth buffer is cleared once for the whole sheet; this works because each tile's triangles
  // are clipped to its own rectangle.
  canvas.ClearDepth();

  for (size_t t = 0; t < options.frames.size(); ++t) {
    const int originX = static_cast<int>(t % columns) * tileWidth;
    const int originY = static_cast<int>(t / columns) * tileHeight;
    const float centreX = originX + margin + areaWidth / 2;
    const float centreY = originY + kLabelHeight + margin + areaHeight / 2;
    const Projected& frame = projected[t];
    // Each mesh's indices count from its own first vertex, which in the projected arrays follows
    // the vertices of every earlier mesh.
    size_t firstVertex = 0;
    for (size_t i = 0; i < model.meshes.size(); ++i) {
      const om::dpm::Mesh& mesh = model.meshes[i];
      const uint8_t* colour = kMeshColours[i % 8];
      // Indices are read three at a time; one or two left over at the end form no triangle.
      for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        float x[3], y[3], depth[3], light[3];
        for (int c = 0; c < 3; ++c) {
          const size_t v = firstVertex + mesh.indices[k + c];
          x[c] = centreX + (frame.x[v] - fit.centreX) * fit.scale;
          // Screen y points up while image rows go down, hence the subtraction.
          y[c] = centreY - (frame.y[v] - fit.centreY) * fit.scale;
          depth[c] = frame.depth[v];
          light[c] = frame.light[v];
        }
        // The clip rectangle starts below the label, so triangles may reach into the margin but
        // never over the label or a neighbouring tile.
        if (!canvas.Triangle(x, y, depth, light, colour, originX, originY + kLabelHeight, originX + tileWidth,
                             originY + tileHeight)) {
          *error = "the triangles cover the sheet too many times over to be drawn";
          return false;
        }
      }
      firstVertex += mesh.VertexCount();
    }
    const uint32_t index = options.frames[t];
    const int labelRight = originX + tileWidth - 2;
    DrawLabel(FrameLabel(index, model.frames[index].entry.name, labelRight - (originX + 2)), originX + 2, originY + 2,
              labelRight, originY + kLabelHeight, kLabelColour, image);
    // A one-pixel column at each tile's right edge and a one-pixel row at its bottom, drawn last
    // over anything beneath.
    canvas.Fill(originX + tileWidth - 1, originY, originX + tileWidth, originY + tileHeight, kSeparatorColour);
    canvas.Fill(originX, originY + tileHeight - 1, originX + tileWidth, originY + tileHeight, kSeparatorColour);
  }
  return true;
}

}  // namespace om::preview
