// ompreview as a process on a hand-made DPM model: two bones, a quad and
// two frames, drawn at a small size and read back from the PNG.
//
// The quad stands in the y-z plane: its lower edge (y = -1 .. 1, z = 0) on
// "root", its upper edge on "top", which sits at z = 2 in frame 0 and z = 3
// in frame 1. From the front (+x, z up) both frames together span y -1 .. 1
// and z 0 .. 3. A 128x76 sheet of two tiles has tiles of 64x76; each draws
// in 60x60 pixels at (2, 14) of the tile, so the scale is min(60 / 2, 60 / 3)
// = 20 pixels per unit, centred on (y 0, z 1.5) at tile pixel (32, 44).
// Frame 0's quad covers x 12 .. 52 and y 34 .. 74 (z 2 .. 0); frame 1's
// reaches up to y 14 (z 3), in the second tile 64 pixels to the right.
#include <gtest/gtest.h>
#include <png.h>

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
void ExpectRectangle(const Picture& picture, int tileX, int x0, int y0, int x1, int y1) {
  for (int y = om::preview::kLabelHeight; y < picture.height - 1; ++y)
    for (int x = tileX; x < tileX + 63; ++x) {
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
  const ProcessResult run = Preview(dir, {"quad.dpm", "-o", "sheet.png", "--size", "128x76"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  Bytes png;
  ASSERT_TRUE(ReadFileBytes(dir.File("sheet.png"), &png));
  Picture picture;
  ASSERT_TRUE(ReadPng(png, &picture));
  ASSERT_EQ(picture.width, 128);
  ASSERT_EQ(picture.height, 76);
  ExpectRectangle(picture, 0, 12, 34, 52, 74);
  ExpectRectangle(picture, 64, 64 + 12, 14, 64 + 52, 74);
  // Where the top bone moved, the second tile is covered and the first is not.
  for (int y = 16; y < 32; ++y) {
    EXPECT_FALSE(picture.Covered(32, y)) << y;
    EXPECT_TRUE(picture.Covered(64 + 32, y)) << y;
  }
  // Both tiles carry a label in their top rows.
  bool labelled[2] = {false, false};
  for (int y = 0; y < om::preview::kLabelHeight; ++y)
    for (int x = 0; x < 63; ++x) {
      labelled[0] = labelled[0] || picture.Covered(x, y);
      labelled[1] = labelled[1] || picture.Covered(64 + x, y);
    }
  EXPECT_TRUE(labelled[0] && labelled[1]);

  // A second run gives the same bytes.
  ASSERT_EQ(Preview(dir, {"quad.dpm", "-o", "again.png", "--size", "128x76"}).status, 0);
  Bytes again;
  ASSERT_TRUE(ReadFileBytes(dir.File("again.png"), &again));
  EXPECT_EQ(again, png);
}

// --frames picks tiles by name: one tile of the animation "lift" fills the
// sheet's single tile, scaled to its own frame (z 0 .. 3 in 60 pixels).
TEST(OmpreviewProcessTest, FramesByAnimationName) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("quad.dpm"), dpm::WriteModel(QuadModel())));
  const ProcessResult run = Preview(dir, {"quad.dpm", "-o", "lift.png", "--size", "64x76", "--frames", "lift"});
  ASSERT_EQ(run.status, 0) << run.output;
  Bytes png;
  ASSERT_TRUE(ReadFileBytes(dir.File("lift.png"), &png));
  Picture picture;
  ASSERT_TRUE(ReadPng(png, &picture));
  ExpectRectangle(picture, 0, 12, 14, 52, 74);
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
  for (const char* view : {"front", "side", "top", "three-quarter"})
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
      "                 [--view front|side|top|three-quarter] [--up z|y]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {{"missing.dpm", "-o", "out.png"}, 1, "ompreview: Could not open missing.dpm\n"},
      {{"cut.dpm", "-o", "out.png"}, 1,
       "ompreview: cut.dpm: the header gives a file size of " + std::to_string(good.size()) +
           " bytes, the file has 100 (at byte 20)\n"},
      {{"bad_bone.dpm", "-o", "out.png"}, 1,
       "ompreview: bad_bone.dpm: cannot be drawn: mesh 0 vertex 3: bone 5 is not below the bone count 2\n"},
      {{"quad.dpm", "-o", "out.png", "--frames", "7"}, 2,
       "ompreview: --frames: frame 7 does not exist (the model has 2 frames)\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--frames", "run"}, 2,
       "ompreview: --frames: no frame is named run or run_<n>\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--size", "10x10"}, 2,
       "ompreview: --size takes WxH, each from 16 to 8192 pixels: 10x10\n" + usage},
      {{"quad.dpm", "-o", "out.png", "--view", "back"}, 2, "ompreview: unknown view back\n" + usage},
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
  const ProcessResult version = Preview(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "ompreview 1.0\n");
}

}  // namespace
