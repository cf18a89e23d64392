// One model, one import, through the real program: a command that would give
// a model a second skeleton, point set or set of meshes ends the run, whatever
// plug-in made the resources (here the test plug-in), while imports that
// complement each other stay valid.
#include <gtest/gtest.h>

#include <string>

#include "omedia_run.h"

namespace {

const std::string kSkeleton = "testobjects resource \"AX3Skeleton\"";
const std::string kPoints = "testobjects resource \"3DPoints\"";
const std::string kMesh = "testobjects resource \"TriangleMesh\"";

struct PartsCase {
  const char* name;
  std::string commands;  // the lines after `project "x.omdl"`
  std::string refusal;   // the last line printed; empty when the run succeeds
};

TEST(ModelParts, OneImportPerPartOfAModel) {
  const PartsCase cases[] = {
      {"a second skeleton", kSkeleton + " owner \"m\"\n" + kSkeleton + " owner \"m\"\n",
       "[3] Model m already has a skeleton from line 2\n"},
      {"a second point set of the unnamed model", kPoints + "\n" + kPoints + "\n",
       "[3] Model \"\" already has a point set from line 2\n"},
      {"an empty name is the unnamed model", kPoints + "\n" + kPoints + " owner \"\"\n",
       "[3] Model \"\" already has a point set from line 2\n"},
      {"more meshes from a later line",
       kMesh + " owner \"m\" resource \"TriangleMesh\" owner \"m\"\n" + "testobjects resource \"AX3FrameAnimation\"\n" +
           kMesh + " owner \"m\"\n",
       "[4] Model m already has a set of meshes from line 2\n"},
      {"points again after a complementary import",
       kSkeleton + " owner \"m\"\n" + kPoints + " owner \"m\" resource \"TriangleMesh\" owner \"m\"\n" + kPoints +
           " owner \"m\"\n",
       "[4] Model m already has a point set from line 3\n"},
      {"skeleton, then points and meshes, then animations",
       kSkeleton + " owner \"m\"\n" + kPoints + " owner \"m\" resource \"TriangleMesh\" owner \"m\"\n" +
           "testobjects resource \"AX3FrameAnimation\" name \"walk\"\n" +
           "testobjects resource \"AX3FrameAnimation\" name \"run\" owner \"m\"\n" +
           "testobjects resource \"AX3FrameAnimation\" name \"jog\" owner \"m\"\n",
       ""},
      {"two models", kSkeleton + " owner \"a\"\n" + kSkeleton + " owner \"b\"\n" + kSkeleton + "\n", ""},
      {"a model in each project", kPoints + " owner \"m\"\nfinish\nproject \"y.omdl\"\n" + kPoints + " owner \"m\"\n",
       ""},
      {"other resources repeat freely",
       "testobjects resource \"Foo\" owner \"m\"\ntestobjects resource \"Foo\" owner \"m\"\n", ""},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "project \"x.omdl\"\n" + c.commands));
    const OmediaRun run = RunOmedia({BuiltProgram("omedia"), "-q", "script.oms"}, dir.path());
    EXPECT_EQ(run.status, c.refusal.empty() ? 0 : 1);
    EXPECT_EQ(run.body, c.refusal);
    EXPECT_EQ(FileExists(dir.File("x.omdl")), c.refusal.empty());
  }
}

}  // namespace
