// ompreview as a process on a hand-made DPM model: two bones, a quad and
// two frames, drawn at a small size and read back from the PNG.
//
// The quad stands in the y-z plane: its lower edge (y = -1 .. 1, z = 0) on
// "root", its upper edge on "top", which sits at z = 2 in frame 0 and z = 3
// in frame 1. From the front (+x, z up) both frames together span y -1 .. 1
// and z 0 .. 3. A 200x112 sheet of two tiles has tiles of 100x112; below the
// 12-pixel label band each has 100x100 pixels, inset by 5% (5 pixels), so the
// model is drawn in 90x90 pixels at (5, 17) of the tile: the scale is
// min(90 / 2, 90 / 3) = 30 pixels per unit, centred on (y 0, z 1.5) at tile
// pixel (50, 62). Frame 0's quad covers x 20 .. 80 and y 47 .. 107 (z 2 .. 0);
// frame 1's reaches up to y 17 (z 3), in the second tile 100 pixels to the
// right.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "dpm_model_writer.h"
#include "files.h"
#include "process.h"

namespace {

namespace dpm = om::dpm;

dpm::Influence Corner(float y, uint32_t bone) {
  dpm::Influence influence;
  influence.origin[1] = y;
  influence.weight = 1.0f;
  influence.normal[0] = 1.0f;
  influence.bone = bone;
  return influence;
}

dpm::Frame FrameWithTopAt(const std::string& name, float z) {
  dpm::Frame frame;
  frame.entry.name = name;
  frame.poses.resize(2);
  frame.poses[1].m[2][3] = z;
  return frame;
}

dpm::Model QuadModel() {
  dpm::Model model;
  model.bones = {dpm::BoneRecord{"root", -1, 0}, dpm::BoneRecord{"top", 0, 0}};
  dpm::Mesh mesh;
  mesh.entry.shader = "quad";
  mesh.influences = {Corner(-1, 0), Corner(1, 0), Corner(1, 1), Corner(-1, 1)};
  mesh.firstInfluence = {0, 1, 2, 3, 4};
  mesh.textureCoordinates.assign(8, 0.0f);
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.groupIds = {0, 0};
  model.meshes.push_back(mesh);
  model.frames = {FrameWithTopAt("ref1_0", 2), FrameWithTopAt("lift_0", 3)};
  return model;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Covered(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] != om::preview::kBackground[0] || p[1] != om::preview::kBackground[1] ||
           p[2] != om::preview::kBackground[2];
  }
};

bool ReadPng(const Bytes& bytes, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

ProcessResult Preview(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), BuiltProgram("ompreview"));
  return RunProgram(args, dir.path());
}

// The covered pixels of one tile's drawing rows (below the label band, above
// the separator) must be the rectangle [x0, x1) x [y0, y1) within one pixel.
void ExpectRectangle(const Picture& picture, int tileX, int tileWidth, int x0, int y0, int x1, int y1) {
  for (int y = om::preview::kLabelHeight; y < picture.height - 1; ++y)
    for (int x = tileX; x < tileX + tileWidth - 1; ++x) {
      const bool inside = x >= x0 + 1 && x < x1 - 1 && y >= y0 + 1 && y < y1 - 1;
      const bool outside = x < x0 - 1 || x >= x1 + 1 || y < y0 - 1 || y >= y1 + 1;
      if (inside) {
        EXPECT_TRUE(picture.Covered(x, y)) << x << "," << y;
      }
      if (outside) {
        EXPECT_FALSE(picture.Covered(x, y)) << x << "," << y;
      }
    }
}

TEST(OmpreviewProcessTest, QuadCoversItsProjectedRectangleAndMovesWithItsBone) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("quad.dpm"), dpm::WriteModel(QuadModel())));
  const ProcessResult run = Preview(dir, {"quad.dpm", "-o", "sheet.png", "--size", "200x112"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  Bytes png;
  ASSERT_TRUE(ReadFileBytes(dir.File("sheet.png"), &png));
  Picture picture;
  ASSERT_TRUE(ReadPng(png, &picture));
  ASSERT_EQ(picture.width, 200);
  ASSERT_EQ(picture.height, 112);
  ExpectRectangle(picture, 0, 100, 20, 47, 80, 107);
  ExpectRectangle(picture, 100, 100, 100 + 20, 17, 100 + 80, 107);
  // Where the top bone moved, the second tile is covered and the first is not.
  for (int y = 19; y < 45; ++y) {
    EXPECT_FALSE(picture.Covered(50, y)) << y;
    EXPECT_TRUE(picture.Covered(100 + 50, y)) << y;
  }
  // Both tiles carry a label in their top rows.
  bool labelled[2] = {false, false};
  for (int y = 0; y < om::preview::kLabelHeight; ++y)
    for (int x = 0; x < 99; ++x) {
      labelled[0] = labelled[0] || picture.Covered(x, y);
      labelled[1] = labelled[1] || picture.Covered(100 + x, y);
    }
  EXPECT_TRUE(labelled[0] && labelled[1]);

  // A second run gives the same bytes.
  ASSERT_EQ(Preview(dir, {"quad.dpm", "-o", "again.png", "--size", "200x112"}).status, 0);
  Bytes again;
  ASSERT_TRUE(ReadFileBytes(dir.File("again.png"), &again));
  EXPECT_EQ(again, png);
}

// --frames picks tiles by name: one tile of the animation "lift" fills the
// sheet's single tile, scaled to its own frame (z 0 .. 3 in 90 pixels).
TEST(OmpreviewProcessTest, FramesByAnimationName) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("quad.dpm"), dpm::WriteModel(QuadModel())));
  const ProcessResult run = Preview(dir, {"quad.dpm", "-o", "lift.png", "--size", "100x112", "--frames", "lift"});
  ASSERT_EQ(run.status, 0) << run.output;
  Bytes png;
  ASSERT_TRUE(ReadFileBytes(dir.File("lift.png"), &png));
  Picture picture;
  ASSERT_TRUE(ReadPng(png, &picture));
  ExpectRectangle(picture, 0, 100, 20, 17, 80, 107);
}

// Not only this project's files: two root bones, a vertex with nine
// influences, parts stored with the mesh table first, every view and up axis.
TEST(OmpreviewProcessTest, OtherModelsAndEveryView) {
  ScratchDir dir;
  dpm::Model model = QuadModel();
  model.bones.push_back(dpm::BoneRecord{"second_root", -1, 0});
  for (dpm::Frame& frame : model.frames) frame.poses.resize(3);
  dpm::Mesh& mesh = model.meshes[0];
  // Vertex 0 split over nine influences of the same point (weights 1/9 each).
  std::vector<dpm::Influence> influences;
  for (int j = 0; j < 9; ++j) {
    dpm::Influence part = Corner(-1.0f / 9.0f, j % 2 == 0 ? 0 : 2);
    part.weight = 1.0f / 9.0f;
    influences.push_back(part);
  }
  influences.insert(influences.end(), mesh.influences.begin() + 1, mesh.influences.end());
  mesh.influences = influences;
  mesh.firstInfluence = {0, 9, 10, 11, 12};
  ASSERT_TRUE(WriteFileBytes(dir.File("model.dpm"), dpm::WriteModel(model)));
  for (const char* view : {"front", "back", "side", "top", "three-quarter", "+x", "-x", "+y", "-y", "+z", "-z"})
    for (const char* up : {"z", "y"}) {
      const ProcessResult run =
          Preview(dir, {"model.dpm", "-o", "view.png", "--size", "96x64", "--view", view, "--up", up});
      ASSERT_EQ(run.status, 0) << view << " " << up << ": " << run.output;
      Bytes png;
      ASSERT_TRUE(ReadFileBytes(dir.File("view.png"), &png));
      Picture picture;
      ASSERT_TRUE(ReadPng(png, &picture));
      EXPECT_EQ(picture.width, 96);
      EXPECT_EQ(picture.height, 64);
    }
}

// A box of 2 x 4 x 8 units (x, y, z) centred on the origin, one mesh per face
// in the order +x, -x, +y, -y, +z, -z, so each face has its own colour.
dpm::Model BoxModel() {
  dpm::Model model;
  model.bones = {dpm::BoneRecord{"root", -1, 0}};
  const float half[3] = {1, 2, 4};
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    const float sign = face % 2 == 0 ? 1.0f : -1.0f;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    dpm::Mesh mesh;
    mesh.entry.shader = "face";
    for (int corner = 0; corner < 4; ++corner) {
      dpm::Influence influence;
      influence.origin[axis] = sign * half[axis];
      influence.origin[u] = (corner == 1 || corner == 2 ? 1.0f : -1.0f) * half[u];
      influence.origin[v] = (corner >= 2 ? 1.0f : -1.0f) * half[v];
      influence.normal[axis] = sign;
      influence.weight = 1.0f;
      mesh.influences.push_back(influence);
    }
    mesh.firstInfluence = {0, 1, 2, 3, 4};
    mesh.textureCoordinates.assign(8, 0.0f);
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.groupIds = {0, 0};
    model.meshes.push_back(mesh);
  }
  dpm::Frame frame;
  frame.entry.name = "ref1_0";
  frame.poses.resize(1);
  model.frames = {frame};
  return model;
}

// The mesh whose colour, shaded, a pixel has: the palette entry closest in
// direction.
int MeshOf(const Picture& picture, int x, int y) {
  const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
  int best = -1;
  double bestError = 1e9;
  for (int m = 0; m < 8; ++m) {
    const uint8_t* c = om::preview::kMeshColours[m];
    const double scale = double(p[0] + p[1] + p[2]) / (c[0] + c[1] + c[2]);
    double error = 0;
    for (int k = 0; k < 3; ++k) error += (p[k] - c[k] * scale) * (p[k] - c[k] * scale);
    if (error < bestError) {
      bestError = error;
      best = m;
    }
  }
  return best;
}

// Each view looks from its side: the face on that side hides the others, and
// the box's extents along the screen's axes give the covered rectangle. A
// 120x132 tile draws in 108x108 pixels, so the longer extent takes 108.
TEST(OmpreviewProcessTest, EachViewLooksFromItsSide) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("box.dpm"), dpm::WriteModel(BoxModel())));
  const struct {
    const char* view;
    const char* up;
    int face;          // the mesh seen
    float across, up_;  // the box's extents along the screen's right and up
  } cases[] = {
      {"front", "z", 0, 4, 8}, {"+x", "z", 0, 4, 8}, {"back", "z", 1, 4, 8}, {"-x", "z", 1, 4, 8},
      {"side", "z", 2, 2, 8},  {"+y", "z", 2, 2, 8}, {"-y", "z", 3, 2, 8},  {"top", "z", 4, 4, 2},
      {"+z", "z", 4, 4, 2},    {"-z", "z", 5, 4, 2},
      // A y-up model: the axis views are its own axes, its +y stays up on the
      // screen; the named views are taken around it stood up (side: its -z).
      {"+z", "y", 4, 2, 4},    {"-z", "y", 5, 2, 4}, {"+x", "y", 0, 8, 4},  {"+y", "y", 2, 8, 2},
      {"-y", "y", 3, 8, 2},    {"top", "y", 2, 8, 2}, {"side", "y", 5, 2, 4}, {"front", "y", 0, 8, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " up " + c.up);
    const ProcessResult run = Preview(dir, {"box.dpm", "-o", "box.png", "--size", "120x132", "--view", c.view, "--up", c.up});
    ASSERT_EQ(run.status, 0) << run.output;
    Bytes png;
    ASSERT_TRUE(ReadFileBytes(dir.File("box.png"), &png));
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    const float scale = 108.0f / std::max(c.across, c.up_);
    const int width = static_cast<int>(c.across * scale), height = static_cast<int>(c.up_ * scale);
    const int x0 = 60 - width / 2, y0 = 12 + 60 - height / 2;
    ExpectRectangle(picture, 0, 120, x0, y0, x0 + width, y0 + height);
    EXPECT_EQ(MeshOf(picture, 60, 72), c.face);
  }
}

// An output that is the input (however spelt) is refused and the model stays;
// missing folders above the output are made, and none is left when the run
// fails.
TEST(OmpreviewProcessTest, OutputIsNeverTheInputAndGetsItsFolders) {
  ScratchDir dir;
  const Bytes model = dpm::WriteModel(QuadModel());
  ASSERT_TRUE(WriteFileBytes(dir.File("quad.dpm"), model));
  ASSERT_EQ(link(dir.File("quad.dpm").c_str(), dir.File("linked.dpm").c_str()), 0);
  for (const char* output : {"quad.dpm", "./quad.dpm", "linked.dpm"}) {
    const ProcessResult run = Preview(dir, {"quad.dpm", "-o", output});
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(run.output, std::string("ompreview: could not write ") + output + ": it is the model being drawn\n");
    Bytes after;
    ASSERT_TRUE(ReadFileBytes(dir.File("quad.dpm"), &after));
    EXPECT_EQ(after, model) << output;
  }

  const ProcessResult made = Preview(dir, {"quad.dpm", "-o", "sheets/new/quad.png", "--size", "64x64"});
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(FileExists(dir.File("sheets/new/quad.png")));

  // A file where a folder should be: the reason names it.
  ASSERT_TRUE(WriteFileBytes(dir.File("plain"), Bytes{1}));
  const ProcessResult blocked = Preview(dir, {"quad.dpm", "-o", "plain/x/quad.png"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.output,
            "ompreview: could not write plain/x/quad.png: could not create the folder plain/x: plain is not a folder\n");
  // A folder that cannot be made after its parent was: the parent goes again.
  const std::string tooLong(300, 'n');
  const ProcessResult failed = Preview(dir, {"quad.dpm", "-o", "fresh/" + tooLong + "/quad.png"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.output, "ompreview: could not write fresh/" + tooLong + "/quad.png: could not create the folder fresh/" +
                               tooLong + ": File name too long\n");
  struct stat info;
  EXPECT_NE(stat(dir.File("fresh").c_str(), &info), 0);
}

// Bad files and bad command lines: a message, the exit status, no PNG.
TEST(OmpreviewProcessTest, RefusalsWriteNoPicture) {
  ScratchDir dir;
  const Bytes good = dpm::WriteModel(QuadModel());
  ASSERT_TRUE(WriteFileBytes(dir.File("quad.dpm"), good));
  ASSERT_TRUE(WriteFileBytes(dir.File("cut.dpm"), Bytes(good.begin(), good.begin() + 100)));
  dpm::Model badBone = QuadModel();
  badBone.meshes[0].influences[3].bone = 5;
  ASSERT_TRUE(WriteFileBytes(dir.File("bad_bone.dpm"), dpm::WriteModel(badBone)));
  const std::string usage =
      "Usage: ompreview <model.dpm> -o <sheet.png> [--frames LIST] [--size WxH]\n"
      "                 [--view VIEW] [--up z|y]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {{"missing.dpm", "-o", "out.png"},
       1,
       "ompreview: Could not open missing.dpm\n       No such file or directory\n       relative paths are read from " +
           std::filesystem::canonical(dir.path()).string() + "\n"},
      {{"cut.dpm", "-o", "out.png"},
       1,
       "ompreview: Could not read cut.dpm\n       cut.dpm: byte 20: the header gives a file size of " +
           std::to_string(good.size()) + " bytes, the file has 100\n"},
      {{"bad_bone.dpm", "-o", "out.png"},
       1,
       "ompreview: bad_bone.dpm: cannot be drawn: mesh 0 vertex 3: bone 5 is not below the bone count 2\n"},
      {{"quad.dpm", "-o", "out.png", "--frames", "7"},
       2,
       "ompreview: --frames: frame 7 does not exist (the model has 2 frames)\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--frames", "run"},
       2,
       "ompreview: --frames: no frame is named run or run_<n>\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--size", "10x10"},
       2,
       "ompreview: --size takes WxH, each from 16 to 8192 pixels: 10x10\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--view", "left"}, 2, "ompreview: unknown view left\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--view", "x"}, 2, "ompreview: unknown view x\n" + usage},
      {{"quad.dpm", "--colour", "-o", "out.png"}, 2, "ompreview: unknown option --colour\n" + usage},
      {{"quad.dpm"}, 2, "ompreview: no output file given (-o sheet.png)\n" + usage},
  };
  for (const Case& c : cases) {
    const ProcessResult run = Preview(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.output, c.output);
    EXPECT_FALSE(FileExists(dir.File("out.png"))) << c.args[0];
  }
}

TEST(OmpreviewProcessTest, HelpAndVersion) {
  ScratchDir dir;
  const ProcessResult help = Preview(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: ompreview <model.dpm> -o <sheet.png>", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("Example:\n  ompreview example.dpm -o example.png"), std::string::npos);
  // Where each named view looks from, and the limits.
  for (const char* text : {"front (+x", "back (-x)", "side (+y)", "top (from above)", "three-quarter\n                   (from +x +y, above)",
                           "+x, -x, +y, -y,\n                   +z or -z", "at most 256", "each from 16 to 8192"})
    EXPECT_NE(help.output.find(text), std::string::npos) << text;
  const ProcessResult version = Preview(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "ompreview 1.0\n");
}

}  // namespace
