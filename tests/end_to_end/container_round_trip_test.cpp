// Containers written by the compiler's own writer, read back through the
// container reader: what the write services stored is what the reader finds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler_session.h"
#include "container_builder.h"
#include "container_writer.h"
#include "host_services.h"
#include "orl_media_container.h"
#include "project_model.h"
#include "test_printers.h"

using namespace OXP;

namespace {

class RoundTrip : public testing::Test {
 protected:
  RoundTrip() : host_(HostServiceTable()) { project_ = StartProject(); }
  ~RoundTrip() override { ReleaseAllProjects(); }

  // Serializes the project as it stands on each call, replaces bytes_ and reopens container_ on
  // those bytes. Resources therefore have to be created before Open is called.
  orlMediaContainer& Open() {
    bytes_ = SerializeProjectToBytes(project_);
    container_.Open(orlMemReader(bytes_.data(), static_cast<uint32_t>(bytes_.size())));
    return container_;
  }

  // session_ is declared first, so it is constructed before the constructor body starts the
  // project and destroyed after the destructor has released all projects.
  ScopedSession session_;
  HostServices* host_;
  MediaProject* project_;
  std::vector<uint8_t> bytes_;
  orlMediaContainer container_;
};

// An empty project serializes to a head naming only TableOfContents and Hints. Adding one Abc
// resource adds a third string, one table entry and a record with type index 2. The cast to
// int32_t keeps the bit pattern, so the stored word compares equal to 0xDEADBEEF.
TEST_F(RoundTrip, TheWriterProducesTheHandBuiltLayouts) {
  EXPECT_EQ(SerializeProjectToBytes(project_), ContainerHead({"TableOfContents", "Hints"}));
  MediaObject* abc = host_->CreateResource(host_->InternString("Abc"));
  host_->WriteInt32(&abc->data, static_cast<int32_t>(0xDEADBEEF));
  Bytes expected = Concat({ContainerHead({"TableOfContents", "Hints", "Abc"}), TableOfContents({{0, 0, 2, 99}}),
                           Record(2, Words({0xDEADBEEF}))});
  EXPECT_EQ(SerializeProjectToBytes(project_), expected);
}

TEST_F(RoundTrip, ResourcesChildrenHintsAndLookupsSurviveTheTrip) {
  StringEntry* mesh = host_->InternString("TriangleMesh");
  StringEntry* texture = host_->InternString("Texture");
  StringEntry* hero = host_->InternString("hero");
  StringEntry* villain = host_->InternString("villain");

  MediaObject* first = host_->CreateResource(mesh);
  first->name = hero;
  first->owner = villain;
  host_->WriteInt32(&first->data, -7);
  host_->WriteFloat(&first->data, 1.5f);
  host_->WriteOptionalStringRef(&first->data, hero);
  host_->WriteStringRef(&first->data, villain);
  MediaObject* child = host_->CreateChildObject(first, texture);
  host_->WriteInt16(&child->data, -2);
  host_->WriteUInt16(&child->data, 0xBEEF);
  // This second Texture child holds no data. CountChildren therefore sees 2 Texture children,
  // while FindChild reaches the one written with -2 and 0xBEEF.
  host_->CreateChildObject(first, texture);

  MediaObject* second = host_->CreateResource(mesh);
  second->name = villain;
  second->owner = hero;
  host_->WriteBytes(&second->data, "xyz", 3);

  host_->AddHint(hero, "TriangleMesh", "Section", 2);
  // One hint is keyed by hero and one has no key. CountResources("Hints") counts only the keyed
  // one, but the record walk below finds both.
  host_->AddHint(nullptr, "Texture", "Image", 1);

  orlMediaContainer& c = Open();
  EXPECT_EQ(c.CountResources("TriangleMesh"), 2u);
  EXPECT_EQ(c.CountResources("TriangleMesh", "hero"), 1u);
  EXPECT_EQ(c.CountResources("Texture"), 0u);  // children are not listed
  EXPECT_EQ(c.CountResources("Hints"), 1u);    // only the keyed group

  orlResourceCursor named = c.FindResource("TriangleMesh", "hero");
  ASSERT_TRUE(named.IsFound());
  orlMemReader data = named.ParseHeader();
  EXPECT_EQ(data.Remaining(), 16u);
  EXPECT_EQ(data.ReadInt32(), -7);
  EXPECT_EQ(data.ReadFloat(), 1.5f);
  EXPECT_EQ(data.ReadOptionalString(), "hero");
  EXPECT_EQ(orlString(data.ReadStringRef()), "villain");
  EXPECT_EQ(named.CountChildren("Texture"), 2u);
  orlMemReader childData = named.FindChild("Texture").ParseHeader();
  EXPECT_EQ(childData.ReadInt16(), -2);
  EXPECT_EQ(childData.ReadUInt16(), 0xBEEFu);
  EXPECT_TRUE(childData.IsEmpty());

  orlMemReader other = c.FindResource("TriangleMesh", "villain").ParseHeader();
  char text[3];
  other.ReadBytes(text, 3);
  EXPECT_EQ(std::string(text, 3), "xyz");

  orlMemReader hints = c.FindResource("Hints", "hero").ParseHeader();
  // The keyed hint's data is a count (1), then the type name, then the hint name, then the value 2
  // given to AddHint.
  EXPECT_EQ(hints.ReadUInt32(), 1u);
  EXPECT_EQ(orlString(hints.ReadStringRef()), "TriangleMesh");
  EXPECT_EQ(orlString(hints.ReadStringRef()), "Section");
  EXPECT_EQ(hints.ReadInt32(), 2);

  // Both hint records are top-level records; the one without key is found by
  // walking them.
  uint32_t hintRecords = 0;
  // Each pass parses one top-level record's header to learn its type name and total size, then
  // skips exactly that many bytes to reach the next record.
  orlMemReader range = c.Records();
  while (!range.IsEmpty()) {
    orlResourceCursor cursor(&c, range);
    cursor.ParseHeader();
    if (orlString(cursor.TypeName()) == "Hints") ++hintRecords;
    range.Skip(cursor.TotalSize());
  }
  EXPECT_EQ(hintRecords, 2u);
}

}  // namespace
