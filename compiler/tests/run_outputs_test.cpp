// The outputs of a run in process: written as one step, and a failure of any
// of them leaves no container, no temporary file and no folder behind.
#include "run_outputs.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "compiler_session.h"
#include "expected_containers.h"
#include "fatal_capture.h"
#include "host_services.h"
#include "project_model.h"

namespace {

class RunOutputs : public testing::Test {
 protected:
  // A project writing to path, with one resource when filled.
  MediaProject* Project(const std::string& path, bool filled) {
    names_.push_back(path);
    MediaProject* project = StartProject();
    project->outputName = const_cast<char*>(names_.back().c_str());
    if (filled) WriteInt32(&CreateResource(InternString("Foo"))->data, 1);
    return project;
  }
  ScopedSession scoped;
  ScratchDir dir;

 private:
  std::deque<std::string> names_;  // the projects' output names, which they point into
};

TEST_F(RunOutputs, EveryContainerAndTheDependencyFileAreWritten) {
  Project(dir.File("first.omdl"), true);
  Project(dir.File("models/second.omdl"), false);
  const std::string depfile = dir.File("deps/run.d");
  WriteRunOutputs(scoped.Session(), depfile.c_str());
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(dir.File("first.omdl"), &bytes));
  EXPECT_EQ(bytes, OneResourceContainer());
  ASSERT_TRUE(ReadFileBytes(dir.File("models/second.omdl"), &bytes));
  EXPECT_EQ(bytes, EmptyProjectContainer());
  EXPECT_TRUE(FileExists(depfile));
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"deps", "first.omdl", "models"}));
}

// The newest project is written first, so its folders and temporary file
// exist when the older one fails; neither is left, nor is the earlier file.
TEST_F(RunOutputs, AFailingOutputLeavesNothingOfTheOthers) {
  ASSERT_TRUE(WriteFileText(dir.File("kept.omdl"), "earlier"));
  Project("/dev/full", true);
  Project(dir.File("kept.omdl"), true);
  Project(dir.File("new/sub/a.omdl"), true);
  EXPECT_FATAL([this] { WriteRunOutputs(scoped.Session(), nullptr); },
               "Could not write /dev/full\n       No space left on device\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"kept.omdl"});
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(dir.File("kept.omdl"), &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier");
}

TEST_F(RunOutputs, ADependencyFileThatCannotBeMadeWritesNoContainer) {
  ASSERT_TRUE(WriteFileText(dir.File("plain"), "a file"));
  Project(dir.File("new/a.omdl"), true);
  const std::string depfile = dir.File("plain/run.d");
  EXPECT_FATAL([&] { WriteRunOutputs(scoped.Session(), depfile.c_str()); },
               "Could not create the folder " + dir.File("plain") + "\n       Not a directory\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"plain"});
}

TEST_F(RunOutputs, ProjectPassing4GiBIsRefusedBeforeAnyFileExists) {
  Project(dir.File("small.omdl"), true);
  MediaProject* huge = Project(dir.File("huge.omdl"), false);
  // The measuring pass only counts, so a size alone stands in for 4 GiB of data.
  CreateResource(InternString("Big"))->data.size = UINT32_MAX - 16;
  EXPECT_FATAL([this] { WriteRunOutputs(scoped.Session(), nullptr); },
               "Project " + dir.File("huge.omdl") + " is too large for a container\n");
  EXPECT_TRUE(FolderEntries(dir.path()).empty());
  huge->resources->data.size = 0;
}

}  // namespace
