// Invariants of the project model: interning, creation orders, lookups, hints.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler_session.h"
#include "fatal_capture.h"
#include "project_model.h"

namespace {

// Each test gets a fresh project: SetUp releases whatever an earlier test or session left, so the
// project it starts is the only one and is current, and TearDown releases it again.
class ProjectModel : public testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllProjects();
    project = StartProject();
  }
  void TearDown() override { ReleaseAllProjects(); }
  ScopedSession session;
  MediaProject* project = nullptr;
};

TEST_F(ProjectModel, NewProjectInternsItsTwoTypes) {
  EXPECT_EQ(CurrentProject(), project);
  // The two type names are stored without terminators, so the byte total is 15 for
  // "TableOfContents" plus 5 for "Hints", 20 in all, and Hints starts at offset 15.
  EXPECT_EQ(project->stringCount, 2u);
  EXPECT_EQ(project->stringBytes, 20u);
  StringEntry* toc = project->strings;
  StringEntry* hints = toc->next;
  EXPECT_STREQ(toc->text, "TableOfContents");
  EXPECT_EQ(toc->index, 0u);
  EXPECT_EQ(toc->offset, 0u);
  EXPECT_EQ(toc->length, 15u);
  EXPECT_STREQ(hints->text, "Hints");
  EXPECT_EQ(hints->index, 1u);
  EXPECT_EQ(hints->offset, 15u);
  EXPECT_EQ(hints->next, nullptr);
  EXPECT_EQ(project->tableOfContentsType, toc);
  EXPECT_EQ(project->hintsType, hints);
  EXPECT_EQ(project->finished, 0);
  EXPECT_EQ(project->resources, nullptr);
  EXPECT_EQ(project->hintGroups, nullptr);
}

// Interning is case-sensitive, and an empty string takes no bytes, so it shares its offset with
// the next string interned.
TEST_F(ProjectModel, InterningIsExactAndDense) {
  StringEntry* bone = InternString("Bone");
  EXPECT_EQ(InternString("Bone"), bone);
  EXPECT_NE(InternString("bone"), bone);
  StringEntry* empty = InternString("");
  StringEntry* after = InternString("After");
  EXPECT_EQ(empty->length, 0u);
  EXPECT_EQ(empty->offset, after->offset);
  EXPECT_EQ(InternString(nullptr), nullptr);
  EXPECT_EQ(FindString(nullptr), nullptr);
  EXPECT_EQ(FindString("Missing"), nullptr);
  // Indices follow interning order: TableOfContents 0, Hints 1, Bone 2, bone 3.
  EXPECT_EQ(FindString("bone")->index, 3u);

  // Many strings (the index grows several times): indices dense, offsets running sums.
  for (int i = 0; i < 5000; ++i) InternString(("s" + std::to_string(i * 7919)).c_str());
  // Every entry's offset must be the sum of the lengths before it, and its index its position in
  // the list.
  uint32_t index = 0, offset = 0;
  for (StringEntry* e = project->strings; e; e = e->next) {
    EXPECT_EQ(e->index, index);
    EXPECT_EQ(e->offset, offset);
    EXPECT_EQ(e->length, std::strlen(e->text));
    EXPECT_EQ(FindString(e->text), e);
    EXPECT_EQ(StringByIndex(index), e);
    ++index;
    offset += e->length;
  }
  EXPECT_EQ(index, project->stringCount);
  EXPECT_EQ(offset, project->stringBytes);
  // stringCount is one past the last valid index, so this lookup ends the run.
  EXPECT_FATAL([&] { StringByIndex(project->stringCount); }, "Invalid string index parsed\n");
}

// Resources and children are appended at the end of their lists, so creation order is list order.
TEST_F(ProjectModel, ObjectsKeepCreationOrder) {
  StringEntry* mesh = InternString("Mesh");
  StringEntry* tex = InternString("Tex");
  MediaObject* a = CreateResource(mesh);
  MediaObject* b = CreateResource(tex);
  MediaObject* c = CreateResource(mesh);
  EXPECT_EQ(project->resources, a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(a->project, project);
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(a->data.bytes, nullptr);
  EXPECT_EQ(a->data.size, 0u);

  MediaObject* first = CreateChildObject(a, tex);
  MediaObject* second = CreateChildObject(a, mesh);
  MediaObject* third = CreateChildObject(a, tex);
  EXPECT_EQ(a->children, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(third->next, nullptr);
  EXPECT_EQ(first->parent, a);
  // Only top-level resources point at the project; a child's project field stays null.
  EXPECT_EQ(first->project, nullptr);

  // Walk order: a, its children, then b and c.
  std::vector<MediaObject*> walk;
  // NextObjectInTree goes depth-first, to an object's children before its next sibling.
  for (MediaObject* o = project->resources; o; o = NextObjectInTree(o)) walk.push_back(o);
  EXPECT_EQ(walk, (std::vector<MediaObject*>{a, first, second, third, b, c}));
}

TEST_F(ProjectModel, FindObjectMatchesTypeAndOwner) {
  StringEntry* mesh = InternString("Mesh");
  StringEntry* model = InternString("model");
  MediaObject* unowned = CreateResource(mesh);
  MediaObject* owned = CreateResource(mesh);
  owned->owner = model;
  EXPECT_EQ(FindObject(project->resources, "Mesh", nullptr), unowned);
  EXPECT_EQ(FindObject(project->resources, "Mesh", model), owned);
  EXPECT_EQ(FindObject(project->resources, "Never", nullptr), nullptr);
  // FindObject compares by name without interning, so a failed search adds nothing to the string
  // table.
  EXPECT_EQ(FindString("Never"), nullptr);  // looking up does not intern
  // "model" is interned only as an owner; no resource has it as its type, so nothing matches.
  EXPECT_EQ(FindObject(project->resources, "model", nullptr), nullptr);
}

// Groups are found by key, with a null key as a group of its own; a repeated type and element adds
// its count, 60 + 2 = 62 for Bone.
TEST_F(ProjectModel, HintsAccumulatePerKeyTypeAndElement) {
  StringEntry* model = InternString("model");
  AddHint(model, "Skel", "Bone", 60);
  AddHint(model, "Skel", "Bone", 2);
  AddHint(model, "Skel", "Frame", 5);
  AddHint(nullptr, "Skel", "Bone", 1);
  AddHint(InternString("other"), "Skel", "Bone", 3);

  // New groups go to the front, so the newest key, "other", comes first.
  HintGroup* other = project->hintGroups;
  ASSERT_NE(other, nullptr);
  HintGroup* none = other->next;
  HintGroup* keyed = none->next;
  EXPECT_EQ(keyed->next, nullptr);
  EXPECT_STREQ(other->key->text, "other");
  EXPECT_EQ(none->key, nullptr);
  EXPECT_EQ(keyed->key, model);

  // Within a group new pairs also go to the front, so Frame, added after Bone, leads.
  HintPair* frame = keyed->pairs;
  HintPair* bone = frame->next;
  EXPECT_STREQ(frame->element->text, "Frame");
  EXPECT_EQ(frame->count, 5);
  EXPECT_STREQ(bone->resourceType->text, "Skel");
  EXPECT_STREQ(bone->element->text, "Bone");
  EXPECT_EQ(bone->count, 62);
  EXPECT_EQ(bone->next, nullptr);
  EXPECT_EQ(none->pairs->count, 1);
  EXPECT_EQ(other->pairs->count, 3);
}

// Each project has its own string table: a string interned in the first is unknown in the second
// and gets index 2 there, after its two type names, while the first keeps its count of 3.
TEST_F(ProjectModel, ProjectsChainNewestFirstAndWorkOnTheCurrentOne) {
  InternString("OnlyInFirst");
  MediaProject* second = StartProject();
  EXPECT_EQ(CurrentProject(), second);
  EXPECT_EQ(second->next, project);
  EXPECT_EQ(FindString("OnlyInFirst"), nullptr);
  EXPECT_EQ(InternString("OnlyInFirst")->index, 2u);
  EXPECT_EQ(project->stringCount, 3u);
  ReleaseAllProjects();
  EXPECT_EQ(CurrentProject(), nullptr);
}

}  // namespace
