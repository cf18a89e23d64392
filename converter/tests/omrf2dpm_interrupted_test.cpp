// omrf2dpm stopped by SIGINT, SIGTERM or SIGHUP in the middle of a long
// conversion: its temporary files (the DPM's and the side files') and the
// folders it made are gone, files of an earlier run and another run's
// temporary files stay, and it ends as the signal ends a program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "model_spec.h"
#include "process.h"

namespace ORVA {
namespace {

using testing::ModelSpec;

// Two bones and a grid of points under one long animation: seconds of
// sampling on one thread, a DPM of a few megabytes.
ModelSpec LongModel() {
  constexpr uint32_t kPoints = 40000;
  constexpr uint32_t kFrames = 40000;
  ModelSpec model = testing::TwoBoneModel();
  model.points.clear();
  model.pointBlends.clear();
  testing::MeshSpec mesh = model.meshes[0];
  mesh.points.clear();
  mesh.triangles.clear();
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> coordinates;
  for (uint32_t p = 0; p < kPoints; ++p) {
    model.points.push_back({static_cast<float>(p % 200), static_cast<float>(p / 200), 1.0f});
    model.pointBlends.push_back(p % 2);
    mesh.points.push_back(p);
    normals.push_back({0.0f, 0.0f, 1.0f});
    coordinates.push_back({0.0f, 0.0f});
    if (p >= 2) mesh.triangles.push_back({p - 2, p - 1, p});
  }
  mesh.normals = normals;
  mesh.textures[0].coordinates = coordinates;
  model.meshes = {mesh};
  std::vector<float> rotations;
  for (uint32_t k = 0; k < kFrames; ++k) {
    const float half = 0.0001f * static_cast<float>(k);
    rotations.insert(rotations.end(), {0.0f, 0.0f, std::sin(half), std::cos(half)});
  }
  model.animations[0].frameCount = kFrames;
  model.animations[0].tracks[0].frames = testing::FloatValues(rotations);  // the arm's
  return model;
}

TEST(Omrf2dpmInterrupted, NothingOfTheRunIsLeft) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("big.omdl"), testing::BuildContainer(LongModel())));
  // An earlier run's outputs, and a temporary file of another run that is
  // still writing beside them.
  const std::vector<std::string> earlier = {".big.dpm.tmp.Other1", "big.dpm", "big.qc", "big.qh"};
  ASSERT_EQ(mkdir(dir.File("models").c_str(), 0777), 0);
  for (const std::string& name : earlier) ASSERT_TRUE(WriteFileText(dir.File("models/" + name), name));

  const struct {
    const char* output;
    const char* watched;  // the folder where the DPM's temporary file appears
  } runs[] = {{"new/deeper/big.dpm", "new/deeper"}, {"models/big.dpm", "models"}};
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& run : runs) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " " + run.output);
      const pid_t pid = StartProgram(
          {BuiltProgram("omrf2dpm"), "--threads", "1", "--framegroups", "big.omdl", run.output}, dir.path());
      ASSERT_GT(pid, 0);
      const bool started = AwaitEntry(dir.File(run.watched), ".big.dpm.tmp.");
      kill(pid, started ? signal : SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(started);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before the signal came: status " << status;
      EXPECT_EQ(WTERMSIG(status), signal);
      EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"big.omdl", "models"}));
      EXPECT_EQ(FolderEntries(dir.File("models")), earlier);
    }
  }
  for (const std::string& name : earlier) {
    Bytes bytes;
    ASSERT_TRUE(ReadFileBytes(dir.File("models/" + name), &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name);
  }
}

}  // namespace
}  // namespace ORVA
