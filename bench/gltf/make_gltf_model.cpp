// Writes the synthetic tube of bench/md5/synthetic_tube.h as one .glb: the
// same skeleton, weights, triangles and frames as om_bench_make_md5 writes,
// so that `importgltf` of it (default axes, rate 24) and `importmd5mesh` plus
// `importmd5anim` of the MD5 files build the same model.
//
//   axes       glTF is +Y up with the front towards +Z; the import maps glTF's
//              (x, y, z) to (z, x, y), so a point (X, Y, Z) of the MD5 files
//              is written as (Y, Z, X), and so is a rotation's axis
//   skeleton   a chain of joint nodes bone00 ... with translations relative to
//              the parent; inverse bind matrices undo each joint's model-space
//              translation (joints are unrotated in the bind pose)
//   vertices   POSITION is the MD5 import's bind position: the sum over the
//              vertex's weights of bias x (joint position + offset), in double
//   triangles  the MD5 file lists (a, c, b) with the front clockwise; glTF
//              fronts are counter-clockwise, so the file gets (a, b, c)
//   frames     one translation and one rotation channel per joint, LINEAR,
//              keys at f / 24 s; the MD5 animation import stores a rotation
//              as (-x, -y, -z, +w), the same rotation, which is written here
//
// Usage: om_bench_make_gltf <path.glb> <rings> <segments> <joints> <frames>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gltf_writer.h"
#include "synthetic_tube.h"

namespace {

using namespace om::bench;

// A point (X, Y, Z) of the MD5 files in glTF's axes.
void AppendGltfAxes(std::vector<double>* out, double x, double y, double z) {
  out->push_back(y);
  out->push_back(z);
  out->push_back(x);
}

int AddMesh(gltf::Document* document, const TubeSize& size) {
  std::vector<double> positions, uvs, joints, weights, indices;
  for (long i = 0; i < VertexCount(size); ++i) {
    const TubeVertex vertex = Vertex(size, i);
    double p[3] = {0.0, 0.0, 0.0};
    for (const TubeWeight& w : vertex.weights) {
      const double joint[3] = {0.0, JointBindHeight(w.joint), 0.0};
      for (int a = 0; a < 3; ++a) p[a] += w.bias * (joint[a] + w.offset[a]);
      joints.push_back(w.joint);
      weights.push_back(w.bias);
    }
    AppendGltfAxes(&positions, p[0], p[1], p[2]);
    uvs.push_back(vertex.u);
    uvs.push_back(vertex.v);
  }
  for (long t = 0; t < TriangleCount(size); ++t) {
    long corners[3];
    Triangle(size, t, corners);
    indices.insert(indices.end(), {static_cast<double>(corners[0]), static_cast<double>(corners[2]),
                                   static_cast<double>(corners[1])});
  }
  gltf::AccessorForm position;
  position.minMax = true;
  gltf::Primitive primitive;
  primitive.attributes = {
      {"POSITION", document->AddAccessor("VEC3", positions, position)},
      {"TEXCOORD_0", document->AddAccessor("VEC2", uvs)},
      {"JOINTS_0", document->AddAccessor("VEC4", joints,
                                         gltf::Stored(size.joints <= 256 ? gltf::kUnsignedByte : gltf::kUnsignedShort))},
      {"WEIGHTS_0", document->AddAccessor("VEC4", weights)},
  };
  primitive.indices = document->AddAccessor("SCALAR", indices, gltf::Stored(gltf::kUnsignedInt));
  primitive.material = document->AddMaterial("models/bench/tube");
  return document->AddMesh("tube", {primitive});
}

void AddSkeleton(gltf::Document* document, const TubeSize& size, int mesh) {
  std::vector<double> inverseBind;
  for (int j = 0; j < size.joints; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "bone%02d", j);
    gltf::Node node;
    node.name = name;
    if (j + 1 < size.joints) node.children = {j + 1};
    std::vector<double> local;
    AppendGltfAxes(&local, 0.0, j == 0 ? 0.0 : JointBindHeight(j) - JointBindHeight(j - 1), 0.0);
    node.translation = {{local[0], local[1], local[2]}};
    document->AddNode(node);
    std::vector<double> world;
    AppendGltfAxes(&world, 0.0, JointBindHeight(j), 0.0);
    inverseBind.insert(inverseBind.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -world[0], -world[1], -world[2], 1});
  }
  gltf::Skin skin;
  for (int j = 0; j < size.joints; ++j) skin.joints.push_back(j);
  skin.inverseBindMatrices = document->AddAccessor("MAT4", inverseBind);
  document->AddSkin(skin);
  gltf::Node tube;
  tube.name = "tube";
  tube.mesh = mesh;
  tube.skin = 0;
  const int tubeNode = document->AddNode(tube);
  document->SetScene({0, tubeNode});
}

void AddAnimation(gltf::Document* document, const TubeSize& size) {
  std::vector<double> times;
  for (int f = 0; f < size.frames; ++f) times.push_back(f / kFrameRate);
  gltf::AccessorForm timeForm;
  timeForm.minMax = true;
  const int input = document->AddAccessor("SCALAR", times, timeForm);
  gltf::Animation animation;
  animation.name = "wave";
  for (int j = 0; j < size.joints; ++j) {
    std::vector<double> translations, rotations;
    for (int f = 0; f < size.frames; ++f) {
      const TubePose pose = Pose(j, f);
      AppendGltfAxes(&translations, pose.position[0], pose.position[1], pose.position[2]);
      const double x = -pose.rotation[0], y = -pose.rotation[1], z = -pose.rotation[2];
      const double rest = 1.0 - x * x - y * y - z * z;
      AppendGltfAxes(&rotations, x, y, z);
      rotations.push_back(rest > 0.0 ? std::sqrt(rest) : 0.0);
    }
    animation.samplers.push_back({input, document->AddAccessor("VEC3", translations), ""});
    animation.channels.push_back({static_cast<int>(animation.samplers.size() - 1), j, "translation"});
    animation.samplers.push_back({input, document->AddAccessor("VEC4", rotations), ""});
    animation.channels.push_back({static_cast<int>(animation.samplers.size() - 1), j, "rotation"});
  }
  document->AddAnimation(animation);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) FailGenerator("usage: om_bench_make_gltf <path.glb> <rings> <segments> <joints> <frames>");
  const TubeSize size = ParseTubeSize(argv + 2);
  gltf::Document document;
  const int mesh = AddMesh(&document, size);
  AddSkeleton(&document, size, mesh);
  AddAnimation(&document, size);
  if (!gltf::WriteDocument(document, argv[1], gltf::Layout::kGlb)) FailGenerator("cannot write the .glb file");
  return 0;
}
