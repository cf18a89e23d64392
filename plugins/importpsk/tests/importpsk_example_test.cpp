// The shipped example's model file, written by om_make_example, imports
// cleanly: a real bone hierarchy, every point weighted, two materials.
#include <gtest/gtest.h>

#include "psk_fixtures.h"

namespace {

TEST(ImportPskExample, GeneratedModelImportsWithEveryPointWeighted) {
  ScratchDir dir;
  ProcessResult made = RunProgram({BuiltProgram("om_make_example"), dir.path()});
  ASSERT_EQ(made.status, 0) << made.output;
  Bytes psk;
  ASSERT_TRUE(ReadFileBytes(dir.File("example.psk"), &psk));
  ImportRun run = RunImport(psk, "name : \"example\"");
  ASSERT_EQ(run.process.status, 0) << run.process.output;
  const ContainerView& c = run.container;
  ASSERT_EQ(c.resources.size(), 4u);  // skeleton, points, two mesh sections

  // Skeleton data is the bone count, then nine words per bone: parent plus one, name, three
  // position words and four rotation words. Storing parent plus one makes 0 the root's value.
  DataReader skeleton(c, c.resources[0].data);
  uint32_t bones = skeleton.U32();
  EXPECT_GE(bones, 3u);
  EXPECT_LE(bones, 5u);
  int roots = 0;
  for (uint32_t b = 0; b < bones; ++b) {
    uint32_t parent = skeleton.U32();
    roots += parent == 0;
    // The stored value is the parent index plus one, so this holds only when each parent comes
    // before its child; bone 2 with parent 1 stores 2.
    EXPECT_LE(parent, b);
    for (int k = 0; k < 8; ++k) skeleton.U32();  // name, position, rotation
  }
  EXPECT_EQ(roots, 1);

  ASSERT_EQ(c.resources[1].children.size(), 1u);
  // Deform data is the model name, the binding and blend counts, one name per binding, then each
  // blend as a weight count followed by binding and weight pairs.
  DataReader deform(c, c.resources[1].children[0].data);
  deform.U32();
  uint32_t bindings = deform.U32();
  uint32_t blends = deform.U32();
  EXPECT_EQ(bindings, bones);
  for (uint32_t b = 0; b < bindings; ++b) deform.U32();
  bool someBlendHasTwo = false;
  for (uint32_t w = 0; w < blends; ++w) {
    uint32_t weights = deform.U32();
    EXPECT_GE(weights, 1u) << "blend " << w;
    someBlendHasTwo |= weights == 2;
    // Each weight takes two words, its binding index and its value.
    for (uint32_t k = 0; k < 2 * weights; ++k) deform.U32();
  }
  EXPECT_TRUE(someBlendHasTwo);
  for (int s = 2; s < 4; ++s) {
    DataReader mesh(c, c.resources[s].data);
    // Skips the model name; the vertex and triangle counts follow.
    mesh.U32();
    EXPECT_GT(mesh.U32(), 0u);  // vertices
    EXPECT_GT(mesh.U32(), 0u);  // triangles
  }
}

}  // namespace
