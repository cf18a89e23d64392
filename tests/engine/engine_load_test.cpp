// The DPM format's own engine loads DPMs that the pipeline wrote. Each case
// runs a project script through omedia, converts the container with omrf2dpm
// --framegroups and has Debian's darkplaces-server load the DPM and write back
// what it read (console command modeldecompile):
//   <base>/id1/models/x_decompiled.obj       the base pose's positions, as x, z, y
//   <base>/id1/models/x_decompiled/*.smd     per frame and bone: position and
//                                           Euler angles (R = Rz Ry Rx), parent-relative
//   <base>/id1/models/x_decompiled/out_dpm.txt   the scenes and their rates
//   <base>/id1/models/x_decompiled.framegroups   the scenes' first frames and counts
// and compares that with the DPM (read with formats/dpm's reader) and with
// omrf2dpm's frame groups.
//
// The engine runs twice per case, each time in a base folder of its own
// inside the case's scratch folder (its only writable place: -basedir there,
// -nohome, working directory there): once with omrf2dpm's frame groups (the
// scenes), once with one scene over all frames (the poses), because the 2018
// package's decompiler writes every scene's poses from pose 0 on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dpm_reader.h"
#include "files.h"
#include "process.h"

namespace {

constexpr char kEngineMissing[] = "darkplaces-server is not installed (Debian package darkplaces-server)";
// The engine loads one small model and quits: well under a second. The limit
// only keeps a hanging engine from stalling the suite.
constexpr std::chrono::seconds kEngineTimeLimit{60};

// ---------------------------------------------------------------------------
// Files and text

std::string ReadText(const std::string& path) {
  Bytes bytes;
  if (!ReadFileBytes(path, &bytes)) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

bool CopyFile(const std::string& from, const std::string& to) {
  Bytes bytes;
  return ReadFileBytes(from, &bytes) && WriteFileBytes(to, bytes);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool ParseDouble(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// The engine: the program OM_DARKPLACES_SERVER names when it is set (another
// build of the engine), else where Debian installs it (among its games
// programs, a folder not always on PATH), else anywhere on PATH. Empty when it
// is not installed.
std::string FindEngine() {
  if (const char* chosen = std::getenv("OM_DARKPLACES_SERVER"))
    return access(chosen, X_OK) == 0 ? std::string(chosen) : std::string();
  std::vector<std::string> candidates = {"/usr/games/darkplaces-server"};
  if (const char* path = std::getenv("PATH")) {
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
      if (!dir.empty()) candidates.push_back(dir + "/darkplaces-server");
  }
  for (const std::string& candidate : candidates)
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  return std::string();
}

// ---------------------------------------------------------------------------
// Frame groups: "first count rate loop // name" lines; "//" lines are comments.

struct FrameGroup {
  long first = 0;
  long count = 0;
  double rate = 0;
  long loop = 0;
  std::string name;
};

bool ParseFramegroups(const std::string& text, std::vector<FrameGroup>* groups, std::string* error) {
  groups->clear();
  for (const std::string& line : Lines(text)) {
    const std::string trimmed = line.substr(0, line.find_last_not_of(" \t") + 1);
    const size_t start = trimmed.find_first_not_of(" \t");
    if (start == std::string::npos || trimmed.compare(start, 2, "//") == 0) continue;
    const size_t comment = trimmed.find("//");
    const std::vector<std::string> words = Words(trimmed.substr(0, comment));
    FrameGroup group;
    double first = 0, count = 0, loop = 0;
    if (words.size() != 4 || !ParseDouble(words[0], &first) || !ParseDouble(words[1], &count) ||
        !ParseDouble(words[2], &group.rate) || !ParseDouble(words[3], &loop)) {
      *error = "not a frame group line: \"" + line + "\"";
      return false;
    }
    group.first = static_cast<long>(first);
    group.count = static_cast<long>(count);
    group.loop = static_cast<long>(loop);
    if (comment != std::string::npos) {
      const std::vector<std::string> name = Words(trimmed.substr(comment + 2));
      if (!name.empty()) group.name = name[0];
    }
    groups->push_back(group);
  }
  return true;
}

// ---------------------------------------------------------------------------
// What the engine wrote

struct SmdNode {
  int index = 0;
  std::string name;
  int parent = -1;
};

struct SmdBone {
  int index = 0;
  double position[3] = {0, 0, 0};
  double angles[3] = {0, 0, 0};  // about x, y, z in radians: R = Rz Ry Rx
};

struct Smd {
  std::vector<SmdNode> nodes;
  std::vector<std::vector<SmdBone>> frames;  // per "time" block
};

bool ParseSmd(const std::string& text, Smd* smd, std::string* error) {
  enum { kNone, kNodes, kSkeleton, kOther } section = kNone;
  for (const std::string& line : Lines(text)) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "end") {
      section = kNone;
      continue;
    }
    if (section == kNone) {
      if (words[0] == "nodes")
        section = kNodes;
      else if (words[0] == "skeleton")
        section = kSkeleton;
      else if (words[0] != "version")
        section = kOther;
      continue;
    }
    if (section == kNodes) {
      const size_t open = line.find('"');
      const size_t close = line.find('"', open + 1);
      double index = 0, parent = 0;
      const std::vector<std::string> after = Words(close == std::string::npos ? "" : line.substr(close + 1));
      if (open == std::string::npos || close == std::string::npos || after.size() != 1 ||
          !ParseDouble(words[0], &index) || !ParseDouble(after[0], &parent)) {
        *error = "bad node line \"" + line + "\"";
        return false;
      }
      smd->nodes.push_back({static_cast<int>(index), line.substr(open + 1, close - open - 1), static_cast<int>(parent)});
    } else if (section == kSkeleton) {
      if (words[0] == "time") {
        smd->frames.emplace_back();
        continue;
      }
      SmdBone bone;
      double index = 0;
      bool ok = words.size() == 7 && !smd->frames.empty() && ParseDouble(words[0], &index);
      for (int k = 0; ok && k < 3; ++k)
        ok = ParseDouble(words[1 + k], &bone.position[k]) && ParseDouble(words[4 + k], &bone.angles[k]);
      if (!ok) {
        *error = "bad skeleton line \"" + line + "\"";
        return false;
      }
      bone.index = static_cast<int>(index);
      smd->frames.back().push_back(bone);
    }
  }
  return true;
}

// out_dpm.txt: "scene <file>.smd fps <rate>[ noloop]" after the reference "scene ref1.smd".
struct Scene {
  std::string file;
  double rate = 0;
  bool loop = true;
};

bool ParseScenes(const std::string& text, std::vector<Scene>* scenes, std::string* error) {
  bool reference = false;
  for (const std::string& line : Lines(text)) {
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0] != "scene") continue;
    if (!reference && words.size() == 2) {
      reference = true;
      continue;
    }
    Scene scene;
    if (words.size() < 4 || words.size() > 5 || words[2] != "fps" || !ParseDouble(words[3], &scene.rate) ||
        (words.size() == 5 && words[4] != "noloop")) {
      *error = "bad scene line \"" + line + "\"";
      return false;
    }
    scene.file = words[1];
    scene.loop = words.size() == 4;
    scenes->push_back(scene);
  }
  if (!reference) *error = "no reference scene line";
  return reference;
}

struct EngineOutput {
  std::string log;  // what the engine printed
  std::string modelsDir;
  std::vector<std::array<double, 3>> objPositions;  // as the OBJ stores them: x, z, y
  std::vector<Scene> scenes;                        // from out_dpm.txt
  std::vector<FrameGroup> groups;                   // from x_decompiled.framegroups
};

// Sets environment variables while it lives and puts back what was there.
class EnvironmentOverride {
 public:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old != nullptr, old ? old : ""});
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~EnvironmentOverride() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->present)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name;
    bool present;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// Lays out <base>/id1/models/x.dpm with the given frame groups beside it, has
// the engine decompile it and reads what it wrote.
void RunEngine(const std::string& engine, const std::string& base, const std::string& dpm,
               const std::string& framegroups, EngineOutput* out) {
  out->modelsDir = base + "/id1/models";
  std::error_code error;
  std::filesystem::create_directories(out->modelsDir, error);
  ASSERT_FALSE(error) << out->modelsDir << ": " << error.message();
  ASSERT_TRUE(CopyFile(dpm, out->modelsDir + "/x.dpm"));
  ASSERT_TRUE(WriteFileText(out->modelsDir + "/x.dpm.framegroups", framegroups));

  // -basedir: the game's files and everything it writes are below base;
  // -nohome: no user folder (~/.darkplaces) is read or written, and should an
  // engine build ignore that, its home and XDG folders are below base too. The
  // dedicated server needs no display, and it opens no network socket before
  // a map is loaded.
  const std::string home = base + "/home";
  std::filesystem::create_directories(home, error);
  ASSERT_FALSE(error) << home << ": " << error.message();
  EnvironmentOverride environment;
  environment.Set("HOME", home);
  environment.Set("XDG_DATA_HOME", home + "/.local/share");
  environment.Set("XDG_CONFIG_HOME", home + "/.config");
  const ProcessResult run = RunProgram(
      {engine, "-basedir", base, "-nohome", "+modeldecompile", "models/x.dpm", "+quit"}, base, kEngineTimeLimit);
  out->log = run.output;
  ASSERT_FALSE(run.timedOut) << "darkplaces-server did not quit within " << kEngineTimeLimit.count() << " s:\n"
                             << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("Wrote models/x_decompiled.obj"), std::string::npos)
      << "the engine did not decompile models/x.dpm:\n"
      << run.output;

  for (const std::string& line : Lines(ReadText(out->modelsDir + "/x_decompiled.obj"))) {
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0] != "v") continue;
    std::array<double, 3> v{};
    ASSERT_EQ(words.size(), 4u) << line;
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(ParseDouble(words[1 + k], &v[k])) << line;
    out->objPositions.push_back(v);
  }
  std::string parseError;
  const std::string scenes = ReadText(out->modelsDir + "/x_decompiled/out_dpm.txt");
  ASSERT_TRUE(ParseScenes(scenes, &out->scenes, &parseError)) << "out_dpm.txt: " << parseError << "\n" << scenes;
  const std::string groups = ReadText(out->modelsDir + "/x_decompiled.framegroups");
  ASSERT_TRUE(ParseFramegroups(groups, &out->groups, &parseError))
      << "x_decompiled.framegroups: " << parseError << "\n"
      << groups;
}

void ReadSmd(const EngineOutput& out, const std::string& file, Smd* smd) {
  const std::string path = out.modelsDir + "/x_decompiled/" + file;
  ASSERT_TRUE(FileExists(path)) << path << " missing; the engine printed:\n" << out.log;
  std::string error;
  ASSERT_TRUE(ParseSmd(ReadText(path), smd, &error)) << file << ": " << error;
}

// ---------------------------------------------------------------------------
// What the DPM holds

using Matrix = std::array<std::array<double, 4>, 3>;  // [R | t], rows

Matrix ToMatrix(const om::dpm::BonePose& pose) {
  Matrix m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = pose.m[r][c];
  return m;
}

Matrix Compose(const Matrix& a, const Matrix& b) {  // a · b: apply b, then a
  Matrix m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = c == 3 ? a[r][3] : 0.0;
      for (int k = 0; k < 3; ++k) sum += a[r][k] * b[k][c];
      m[r][c] = sum;
    }
  return m;
}

// R = Rz(angles[2]) · Ry(angles[1]) · Rx(angles[0]), as the SMD's angles mean.
std::array<std::array<double, 3>, 3> EulerMatrix(const double angles[3]) {
  const double cx = std::cos(angles[0]), sx = std::sin(angles[0]);
  const double cy = std::cos(angles[1]), sy = std::sin(angles[1]);
  const double cz = std::cos(angles[2]), sz = std::sin(angles[2]);
  return {{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
           {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
           {-sy, cy * sx, cy * cx}}};
}

// Model-space vertex positions of the frame-0 pose, meshes and vertices in
// file order: for each influence, the bone's model-space matrix applied to its
// weighted origin, with the translation taken weight times (the origin and
// the weight are stored multiplied already).
std::vector<std::array<double, 3>> FrameZeroSkinning(const om::dpm::Model& model, double* scale) {
  std::vector<Matrix> world(model.bones.size());
  *scale = 1;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const Matrix local = ToMatrix(model.frames[0].poses[b]);
    const int32_t parent = model.bones[b].parent;
    world[b] = parent >= 0 ? Compose(world[static_cast<size_t>(parent)], local) : local;
    for (int r = 0; r < 3; ++r) *scale = std::max(*scale, std::fabs(world[b][r][3]));
  }
  std::vector<std::array<double, 3>> positions;
  for (const om::dpm::Mesh& mesh : model.meshes)
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
      std::array<double, 3> p{};
      for (uint32_t i = mesh.firstInfluence[v]; i < mesh.firstInfluence[v + 1]; ++i) {
        const om::dpm::Influence& influence = mesh.influences[i];
        const Matrix& m = world.at(influence.bone);
        for (int r = 0; r < 3; ++r)
          p[r] += m[r][0] * influence.origin[0] + m[r][1] * influence.origin[1] + m[r][2] * influence.origin[2] +
                  m[r][3] * influence.weight;
      }
      for (int r = 0; r < 3; ++r) *scale = std::max(*scale, std::fabs(p[r]));
      positions.push_back(p);
    }
  return positions;
}

// ---------------------------------------------------------------------------
// The comparisons

// Vertices: the engine computes the base pose from frame 0's float matrices
// in float and prints with six decimals (5e-7); the difference to the double
// computation here is a few float roundings (2^-24 each) of the model's
// largest coordinate or bone translation.
void CompareVertices(const om::dpm::Model& model, const EngineOutput& out) {
  double scale = 1;
  const std::vector<std::array<double, 3>> expected = FrameZeroSkinning(model, &scale);
  ASSERT_EQ(out.objPositions.size(), expected.size()) << "vertices in the OBJ against the DPM's";
  const double tolerance = 1e-6 + 8 * std::ldexp(scale, -24);
  int reported = 0;
  double worst = 0;
  for (size_t v = 0; v < expected.size(); ++v) {
    const std::array<double, 3>& obj = out.objPositions[v];
    const double engine[3] = {obj[0], obj[2], obj[1]};  // the OBJ stores x, z, y
    for (int k = 0; k < 3; ++k) {
      worst = std::max(worst, std::fabs(engine[k] - expected[v][k]));
      if (std::fabs(engine[k] - expected[v][k]) > tolerance && reported++ < 10)
        ADD_FAILURE() << "vertex " << v << " component " << k << ": engine " << engine[k] << ", DPM frame 0 "
                      << expected[v][k] << " (tolerance " << tolerance << ")";
    }
  }
  std::printf("  vertices: %zu; largest difference %.3g (tolerance %.3g)\n", expected.size(), worst, tolerance);
}

// Poses: the engine keeps each bone pose in 16 bits per value (pose7s), each
// cut towards zero from the float value: the translation as a multiple of
// step = (largest |entry| of any pose matrix in the file, rotation entries
// included, so never below about 1) / 32767, and the unit quaternion's four
// components as multiples of 1/32767. So a translation is off by less than one
// step. A quaternion component is off by less than 1/32767; a rotation matrix
// entry is 2·(sum of two products of components) or 1 − 2·(sum of two
// squares), and a product of two components (each at most 1) moves by less
// than 2/32767, so an entry moves by less than 8/32767. On top come the SMD's
// six decimals (5e-7 per number, a few 1e-6 in a matrix entry made from three
// angles) and float rounding. The angles are compared through the matrix they
// make, as Euler angles are not unique (a turn by 2π, or (x, y, z) against
// (x + π, π − y, z + π)).
void ComparePoses(const om::dpm::Model& model, const Smd& smd) {
  const size_t bones = model.bones.size();
  ASSERT_EQ(smd.nodes.size(), bones);
  for (size_t b = 0; b < bones; ++b) {
    EXPECT_EQ(smd.nodes[b].index, static_cast<int>(b));
    EXPECT_EQ(smd.nodes[b].name, model.bones[b].name);
    EXPECT_EQ(smd.nodes[b].parent, model.bones[b].parent) << "bone " << model.bones[b].name;
  }
  ASSERT_EQ(smd.frames.size(), model.frames.size()) << "frames in the one-scene SMD against the DPM's";

  double largest = 0;
  for (const om::dpm::Frame& frame : model.frames)
    for (const om::dpm::BonePose& pose : frame.poses)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) largest = std::max(largest, std::fabs(static_cast<double>(pose.m[r][c])));
  const double step = largest / 32767;
  const double positionTolerance = step + std::ldexp(largest, -21) + 2e-6;
  const double rotationTolerance = 8.0 / 32767 + 1e-5;

  int reported = 0;
  double worstPosition = 0, worstRotation = 0;
  for (size_t f = 0; f < model.frames.size(); ++f) {
    ASSERT_EQ(smd.frames[f].size(), bones) << "frame " << f;
    for (size_t b = 0; b < bones; ++b) {
      const SmdBone& bone = smd.frames[f][b];
      ASSERT_EQ(bone.index, static_cast<int>(b)) << "frame " << f;
      const om::dpm::BonePose& pose = model.frames[f].poses[b];
      const auto rotation = EulerMatrix(bone.angles);
      for (int r = 0; r < 3; ++r) {
        const double position = std::fabs(bone.position[r] - pose.m[r][3]);
        worstPosition = std::max(worstPosition, position);
        if (position > positionTolerance && reported++ < 10)
          ADD_FAILURE() << "frame " << f << " (" << model.frames[f].entry.name << ") bone " << model.bones[b].name
                        << " translation " << r << ": engine " << bone.position[r] << ", DPM " << pose.m[r][3]
                        << " (tolerance " << positionTolerance << ")";
        for (int c = 0; c < 3; ++c) {
          const double entry = std::fabs(rotation[r][c] - pose.m[r][c]);
          worstRotation = std::max(worstRotation, entry);
          if (entry > rotationTolerance && reported++ < 10)
            ADD_FAILURE() << "frame " << f << " (" << model.frames[f].entry.name << ") bone " << model.bones[b].name
                          << " rotation[" << r << "][" << c << "]: engine " << rotation[r][c] << " (angles "
                          << bone.angles[0] << " " << bone.angles[1] << " " << bone.angles[2] << "), DPM "
                          << pose.m[r][c] << " (tolerance " << rotationTolerance << ")";
        }
      }
    }
  }
  std::printf("  poses: %zu frames x %zu bones; largest difference: translation %.3g (step %.3g), rotation entry %.3g\n",
              model.frames.size(), bones, worstPosition, step, worstRotation);
}

bool SameRate(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); }

// Scenes: the engine's frame groups (first frame, count, rate, loop) and
// out_dpm.txt's scenes (rate, loop, and the frames in each scene's SMD)
// against omrf2dpm's frame groups. The 2018 engine names its scenes
// groupified_<i>_anim whatever the file says; a name is accepted as that or
// as omrf2dpm's symbol.
void CompareScenes(const std::vector<FrameGroup>& written, const EngineOutput& out) {
  ASSERT_EQ(out.groups.size(), written.size()) << "frame groups the engine read back";
  ASSERT_EQ(out.scenes.size(), written.size()) << "scenes in out_dpm.txt";
  for (size_t i = 0; i < written.size(); ++i) {
    const FrameGroup& ours = written[i];
    const FrameGroup& engine = out.groups[i];
    const std::string fallback = "groupified_" + std::to_string(i) + "_anim";
    SCOPED_TRACE("scene " + std::to_string(i) + " (" + ours.name + ")");
    EXPECT_EQ(engine.first, ours.first);
    EXPECT_EQ(engine.count, ours.count);
    EXPECT_TRUE(SameRate(engine.rate, ours.rate)) << engine.rate << " against " << ours.rate;
    EXPECT_EQ(engine.loop, ours.loop);
    EXPECT_TRUE(engine.name == fallback || engine.name == ours.name) << engine.name;

    const Scene& scene = out.scenes[i];
    EXPECT_TRUE(scene.file == fallback + ".smd" || scene.file == ours.name + ".smd") << scene.file;
    EXPECT_TRUE(SameRate(scene.rate, ours.rate)) << scene.rate << " against " << ours.rate;
    EXPECT_EQ(scene.loop, ours.loop != 0);
    Smd smd;
    ReadSmd(out, scene.file, &smd);
    EXPECT_EQ(static_cast<long>(smd.frames.size()), ours.count) << "frames in " << scene.file;
  }
}

// ---------------------------------------------------------------------------
// The cases

const std::string kSourceDir = OM_SOURCE_DIR;
// The sample glTF files live in the shared folder beside the repository; they
// are read from there and never copied into the repository.
const std::string kSampleDir = kSourceDir + "/../shared/data/gltf";
#ifdef OM_ENGINE_BENCH_MD5
constexpr bool kBenchGenerator = true;
#else
constexpr bool kBenchGenerator = false;
#endif
const std::string kGltfPlugin = std::string(OM_BIN_DIR) + "/plugins/om_importgltf.so";

struct EngineCase {
  std::string name;
  bool needsGltf = false;
  // Writes the inputs and model.oms (which compiles model.omdl) into the folder.
  std::function<void(const std::string& dir)> prepare;
};

void PrepareExample(const std::string& dir) {
  const ProcessResult made = RunProgram({BuiltProgram("om_make_example"), dir});
  ASSERT_EQ(made.status, 0) << made.output;
  std::string script = ReadText(kSourceDir + "/examples/example.oms");
  const size_t project = script.find("project \"example.omdl\"");
  ASSERT_NE(project, std::string::npos) << "examples/example.oms has no project \"example.omdl\" line";
  script.replace(project, 22, "project \"model.omdl\"");
  ASSERT_TRUE(WriteFileText(dir + "/model.oms", script));
}

// The benchmark's synthetic MD5 tube, small: 4 weights per vertex, every joint
// moved and turned in every frame. (The hand-written tests/data/md5 model does
// not fit: its animation's quaternions are not of unit length, which the
// engine corrects.)
void PrepareMd5Bench(const std::string& dir) {
  if (!kBenchGenerator) GTEST_SKIP() << "om_bench_make_md5 is not built (configured with OM_BUILD_BENCH=OFF)";
  const ProcessResult made =
      RunProgram({BuiltProgram("om_bench_make_md5"), dir + "/tube", "12", "8", "8", "12"}, dir);
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(WriteFileText(dir + "/model.oms",
                            "project \"model.omdl\"\n"
                            "importmd5mesh \"tube.md5mesh\" name : \"tube\"\n"
                            "normals name : \"tube\"\n"
                            "importmd5anim \"tube.md5anim\" \"wave\" name : \"tube\"\n"
                            "finish\n"));
}

// A glTF file imported as `importgltf "<file>" name : "<n>"`, followed by
// `normals` when the file has no NORMAL attribute.
std::function<void(const std::string&)> PrepareGltf(std::string source, std::string modelName, bool hasNormals) {
  return [=](const std::string& dir) {
    ASSERT_TRUE(FileExists(source)) << source << " not found (the sample files are read from shared/ beside the "
                                       "repository, the hand-made one from tests/engine/data/)";
    const std::string file = std::filesystem::path(source).filename().string();
    ASSERT_TRUE(CopyFile(source, dir + "/" + file));
    std::string script = "project \"model.omdl\"\nimportgltf \"" + file + "\" name : \"" + modelName + "\"\n";
    if (!hasNormals) script += "normals name : \"" + modelName + "\"\n";
    ASSERT_TRUE(WriteFileText(dir + "/model.oms", script + "finish\n"));
  };
}

std::vector<EngineCase> Cases() {
  std::vector<EngineCase> cases = {
      {"ShippedExample", false, PrepareExample},
      {"Md5BenchTube", false, PrepareMd5Bench},
      // Two bones, one animation (LINEAR rotation, STEP translation), normals
      // and texture coordinates in the file; buffers in a data: URI.
      {"GltfTwoBoneStrip", true, PrepareGltf(kSourceDir + "/tests/engine/data/two_bone_strip.gltf", "strip", true)},
      // Khronos sample: positions, joints and weights only (no normals, no
      // texture coordinates, no material), buffers in a data: URI.
      {"GltfSimpleSkin", true, PrepareGltf(kSampleDir + "/SimpleSkin.gltf", "simpleskin", false)},
      // Khronos sample: .glb, 19 joints, normals, one animation.
      {"GltfRiggedFigure", true, PrepareGltf(kSampleDir + "/RiggedFigure.glb", "figure", true)},
  };
  return cases;
}

// gtest prints a case by its name.
void PrintTo(const EngineCase& c, std::ostream* out) { *out << c.name; }

class DpmEngineTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(DpmEngineTest, ReadsBackWhatWeWrote) {
  const EngineCase& c = GetParam();
  const std::string engine = FindEngine();
  if (engine.empty()) GTEST_SKIP() << kEngineMissing;
  if (c.needsGltf && !FileExists(kGltfPlugin))
    GTEST_SKIP() << "the importgltf plug-in is not built (" << kGltfPlugin << " does not exist)";

  ScratchDir dir;
  const std::string work = dir.File("work");
  std::filesystem::create_directory(work);
  c.prepare(work);
  if (HasFatalFailure() || IsSkipped()) return;

  const ProcessResult compiled = RunProgram({BuiltProgram("omedia"), "model.oms"}, work);
  ASSERT_EQ(compiled.status, 0) << compiled.output;
  const ProcessResult converted =
      RunProgram({BuiltProgram("omrf2dpm"), "--framegroups", "model.omdl", "x.dpm"}, work);
  ASSERT_EQ(converted.status, 0) << converted.output;

  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(work + "/x.dpm", &bytes));
  om::dpm::Model model;
  om::dpm::ReadError readError;
  ASSERT_TRUE(om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &readError)) << readError.Message();
  ASSERT_FALSE(model.frames.empty());
  std::vector<FrameGroup> written;
  std::string error;
  ASSERT_TRUE(ParseFramegroups(ReadText(work + "/x.dpm.framegroups"), &written, &error)) << error;
  ASSERT_FALSE(written.empty());

  // Scenes: the engine reads omrf2dpm's frame groups.
  EngineOutput scenes;
  RunEngine(engine, dir.File("scenes"), work + "/x.dpm", ReadText(work + "/x.dpm.framegroups"), &scenes);
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("scenes");
    CompareScenes(written, scenes);
  }

  // Poses and vertices: one scene over every frame.
  EngineOutput poses;
  RunEngine(engine, dir.File("poses"), work + "/x.dpm",
            "0 " + std::to_string(model.frames.size()) + " 10 1 // all\n", &poses);
  if (HasFatalFailure()) return;
  ASSERT_EQ(poses.scenes.size(), 1u);
  {
    SCOPED_TRACE("vertices");
    CompareVertices(model, poses);
  }
  {
    SCOPED_TRACE("poses");
    Smd smd;
    ReadSmd(poses, poses.scenes[0].file, &smd);
    if (HasFatalFailure()) return;
    ComparePoses(model, smd);
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, DpmEngineTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EngineCase>& info) { return info.param.name; });

}  // namespace
