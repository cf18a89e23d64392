// PathIdentity: two spellings of one output are one file, whether it exists
// yet or not; different files stay apart.
#include "orl_path_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files.h"

namespace {

TEST(PathIdentityTest, SpellingsOfOneFileAreOneFile) {
  ScratchDir scratch;
  const std::string root = scratch.path();
  ASSERT_EQ(mkdir(scratch.File("sub").c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileText(scratch.File("there.omdl"), "x"));
  ASSERT_EQ(link(scratch.File("there.omdl").c_str(), scratch.File("hard.omdl").c_str()), 0);
  ASSERT_EQ(symlink("sub/../later.omdl", scratch.File("soft.omdl").c_str()), 0);
  ASSERT_EQ(symlink(root.c_str(), scratch.File("sub/up").c_str()), 0);
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {root + "/later.omdl", root + "/./later.omdl", true},
      {root + "/later.omdl", root + "//sub/../later.omdl", true},
      {root + "/later.omdl", root + "/missing/../later.omdl", true},  // a folder the run would make
      {root + "/later.omdl", root + "/soft.omdl", true},              // a link to a file not there yet
      {root + "/later.omdl", root + "/sub/up/later.omdl", true},      // a link to a folder
      {root + "/there.omdl", root + "/missing/../there.omdl", true},
      {root + "/there.omdl", root + "/hard.omdl", true},
      {root + "/later.omdl", root + "/sub/later.omdl", false},
      {root + "/later.omdl", root + "/later.omdl.d", false},
      {root + "/there.omdl", root + "/later.omdl", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(OXP::SameFile(OXP::IdentifyPath(c.a), OXP::IdentifyPath(c.b)), c.same);
  }
  // A relative path is taken against the working directory.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(OXP::ResolvedPath("a/./b/../c"), OXP::ResolvedPath(std::string(cwd) + "/a/c"));
}

TEST(PathIdentityTest, LinkLoopsEnd) {
  ScratchDir scratch;
  ASSERT_EQ(symlink("loop", scratch.File("loop").c_str()), 0);
  const OXP::PathIdentity identity = OXP::IdentifyPath(scratch.File("loop/x.omdl"));
  EXPECT_FALSE(identity.exists);
}

}  // namespace
