// Container bytes compared with files worked out by hand from the layout.
#include <gtest/gtest.h>

#include "compiler_session.h"
#include "container_writer.h"
#include "expected_containers.h"
#include "host_services.h"
#include "project_model.h"

namespace {

// gtest builds the ScopedSession member before SetUp runs, so the free functions of
// project_model.h already act on this session's store when ReleaseAllProjects is called.
class ContainerWriter : public testing::Test {
 protected:
  // Releasing first means StartProject numbers its strings from 0 and links in no project left by
  // an earlier test.
  void SetUp() override { ReleaseAllProjects(); }
  void TearDown() override { ReleaseAllProjects(); }
  ScopedSession session;
};

// 56 = 20 header + 20 characters of TableOfContents and Hints + 16 for two string-table entries of
// 8 bytes each.
TEST_F(ContainerWriter, EmptyProjectIs56Bytes) {
  EXPECT_EQ(SerializeProjectToBytes(StartProject()), EmptyProjectContainer());
}

// 115 = 67 through the string table + 32 for a one-entry table of contents + 16 for the resource
// record.
TEST_F(ContainerWriter, OneResourceProjectIs115Bytes) {
  MediaProject* project = StartProject();
  WriteInt32(&CreateResource(InternString("Foo"))->data, 1);
  const Bytes bytes = SerializeProjectToBytes(project);
  EXPECT_EQ(bytes.size(), 115u);
  EXPECT_EQ(bytes, OneResourceContainer());
  // Serializing again gives the same bytes: the numbers come from the measuring pass.
  EXPECT_EQ(SerializeProjectToBytes(project), bytes);
}

TEST_F(ContainerWriter, ChildrenAndHintGroups) {
  MediaProject* project = StartProject();
  MediaObject* mesh = CreateResource(InternString("Mesh"));
  mesh->owner = InternString("model");
  WriteInt32(&mesh->data, 7);
  WriteInt16(&CreateChildObject(mesh, InternString("Tex"))->data, -2);
  // FindString returns the entry interned as the owner, so this hint and the third call share one
  // group, summed to 62, kept apart from the null-key group.
  AddHint(FindString("model"), "Skel", "Bone", 60);
  AddHint(nullptr, "Skel", "Bone", 1);
  AddHint(FindString("model"), "Skel", "Bone", 2);
  EXPECT_EQ(SerializeProjectToBytes(project), MeshWithChildAndHintsContainer());
}

TEST_F(ContainerWriter, HintsWithoutKeyGiveNoTableOfContents) {
  MediaProject* project = StartProject();
  AddHint(nullptr, "T", "E", -3);
  ByteBuilder expected = ContainerStart({"T", "E"});  // 20 + 22 + 32 = 74
  // The null-key group follows the string table at 74 with type 1 (Hints) and length 16, then one
  // pair naming strings 2 and 3 (T and E) with the count -3.
  expected.U32(1).U32(16).U32(0).U32(1).U32(2).U32(3).I32(-3);
  EXPECT_EQ(SerializeProjectToBytes(project), expected.bytes());
}

TEST_F(ContainerWriter, ChildrenWithoutOwnDataAndNamedResources) {
  MediaProject* project = StartProject();
  MediaObject* holder = CreateResource(InternString("Holder"));  // 2
  holder->name = InternString("n");                              // 3
  MediaObject* leaf = CreateChildObject(holder, InternString("Leaf"));  // 4
  WriteInt32(&leaf->data, 5);
  ByteBuilder expected = ContainerStart({"Holder", "n", "Leaf"});  // 20 + 31 + 40 = 91
  expected.U32(0).U32(20).U32(0).U32(1).U32(4).U32(0).U32(2).U32(123);  // 91..123
  expected.U32(2).U32(16).U32(0);   // 123: holder, no data of its own so C = 0
  expected.U32(4).U32(4).U32(0).U32(5);  // 135: leaf
  EXPECT_EQ(SerializeProjectToBytes(project), expected.bytes());
}

TEST_F(ContainerWriter, DeepNestingDoesNotRecurse) {
  MediaProject* project = StartProject();
  StringEntry* level = InternString("L");
  MediaObject* object = CreateResource(level);
  const uint32_t depth = 200000;
  for (uint32_t i = 1; i < depth; ++i) object = CreateChildObject(object, level);
  WriteInt32(&object->data, 42);
  const Bytes bytes = SerializeProjectToBytes(project);
  const size_t records = 20 + 21 + 24 + 32;  // header, characters, string table, TOC
  // Each of the 200000 levels adds a 12-byte head and the innermost adds its 4 data bytes: 97 +
  // 2400000 + 4.
  ASSERT_EQ(bytes.size(), records + depth * 12ull + 4);
  // 199999 heads below the root plus the data: 199999 × 12 + 4 = 2399992.
  EXPECT_EQ(GetU32BE(bytes, records + 4), (depth - 1) * 12u + 4);  // the root's L
  EXPECT_EQ(GetU32BE(bytes, bytes.size() - 4), 42u);
}

}  // namespace
