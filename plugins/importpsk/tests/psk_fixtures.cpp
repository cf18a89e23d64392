/*
 * Builds the PskFile descriptions the import tests share, which tests edit before encoding them
 * with PskFileBytes. RunImport runs omedia on the encoded bytes in a scratch directory and reads
 * back the container it writes; PatchI32LE edits encoded bytes in place.
 */
#include "psk_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Takes the rotation as x, y, z, w, then the position.
PskFileBone Bone(const char* name, int32_t parent, float x, float y, float z, float w, float px, float py, float pz) {
  return PskFileBone{name, parent, {x, y, z, w}, {px, py, pz}};
}

}  // namespace

PskFile HandWorkedModel() {
  PskFile f;
  f.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {-1, 0, 0.5f}};
  f.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 1, 1, 1}, {1, 0.5f, 0.5f, 1}};
  f.faces = {{{0, 1, 2}, 0}, {{4, 3, 2}, 1}, {{2, 1, 0}, 0}};
  f.materials = {"Skin", "Metal", "Spare"};
  f.bones = {Bone("Root", -1, 0.5f, 0.5f, 0.5f, 0.5f, 10, 20, 30), Bone("Arm", 0, 0.5f, 0.5f, 0.5f, -0.5f, 1, 0, 0),
             Bone("Hand", 1, 0, 0, 0, 2, 0, 1, 0), Bone("Unused", 0, 0, 0, 0, 1, 0, 0, 1)};
  // Fields are weight, point and bone, in no sorted order; points 1 and 2 both end up with Arm .75
  // and Hand .25.
  f.weights = {{0.25f, 1, 2}, {1.0f, 0, 0}, {0.75f, 2, 1}, {0.75f, 1, 1},
               {0.5f, 3, 2},  {0.25f, 2, 2}, {0.5f, 3, 1}};
  return f;
}

PskFile MinimalModel() {
  PskFile f;
  f.points = {{0, 0, 0}, {1, 0, 0}};
  f.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}};
  f.faces = {{{0, 1, 2}, 0}};
  f.materials = {"Material"};
  // Root names bone 0 as its parent rather than -1.
  f.bones = {Bone("Root", 0, 0, 0, 0, 1, 0, 0, 0), Bone("Child", 0, 0, 0, 0, 1, 1, 0, 0)};
  f.weights = {{1.0f, 0, 0}, {1.0f, 1, 1}};
  return f;
}

ImportRun RunImport(const Bytes& psk, const std::string& options) {
  ImportRun run;
  ScratchDir dir;
  EXPECT_TRUE(WriteFileBytes(dir.File("model.psk"), psk));
  EXPECT_TRUE(WriteFileText(dir.File("script.txt"),
                            "project \"out.omdl\"\nimportpsk \"model.psk\" " + options + "\nfinish\n"));
  run.process = RunProgram({BuiltProgram("omedia"), "script.txt"}, dir.path());
  Bytes container;
  // The container is parsed only when out.omdl exists; otherwise it stays default-constructed.
  run.written = ReadFileBytes(dir.File("out.omdl"), &container);
  if (run.written) {
    std::string error;
    EXPECT_TRUE(ReadContainer(container, &run.container, &error)) << error;
  }
  return run;
}

void PatchI32LE(Bytes* bytes, size_t offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  // Byte i takes bits 8i to 8i+7, so 16 is written as 10 00 00 00.
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
