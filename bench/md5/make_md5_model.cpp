// Writes a synthetic MD5 model for the pipeline benchmark: a tube of
// rings x segments vertices around a straight chain of joints, every vertex
// weighted to four neighbouring joints (biases varying along the tube), and an
// animation that moves and turns every joint in every frame (all six
// components animated).
//
// Usage: om_bench_make_md5 <base path> <rings> <segments> <joints> <frames>
// writes <base>.md5mesh and <base>.md5anim.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWeightsPerVertex = 4;
constexpr double kJointSpacing = 4.0;
constexpr double kRadius = 6.0;

[[noreturn]] void Fail(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}

int ParseCount(const char* text, int low) {
  const long value = std::strtol(text, nullptr, 10);
  if (value < low || value > 10000000) Fail("count out of range");
  return static_cast<int>(value);
}

// The first of the four joints that weigh a ring, and the weights' biases.
void RingWeights(int ring, int rings, int joints, int* firstJoint, double bias[kWeightsPerVertex]) {
  const double along = (joints - 1) * (rings > 1 ? static_cast<double>(ring) / (rings - 1) : 0.0);
  int first = static_cast<int>(along) - 1;
  if (first < 0) first = 0;
  if (first > joints - kWeightsPerVertex) first = joints - kWeightsPerVertex;
  if (first < 0) first = 0;
  *firstJoint = first;
  const double f = along - std::floor(along);
  bias[0] = 0.1 * (1.0 - f);
  bias[1] = 0.5 - 0.1 * f;
  bias[2] = 0.3 + 0.1 * f;
  bias[3] = 0.1 + 0.1 * f;
}

void WriteMesh(const std::string& path, int rings, int segments, int joints) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) Fail("cannot write the mesh file");
  const long vertices = static_cast<long>(rings) * segments;
  const long triangles = static_cast<long>(rings - 1) * segments * 2;
  std::fprintf(out, "MD5Version 10\ncommandline \"om_bench_make_md5\"\n\nnumJoints %d\nnumMeshes 1\n\njoints {\n",
               joints);
  for (int j = 0; j < joints; ++j) {
    std::fprintf(out, "\t\"bone%02d\"\t%d ( 0 %.4f 0 ) ( 0 0 0 )\n", j, j - 1, j * kJointSpacing);
  }
  std::fprintf(out, "}\n\nmesh {\n\tshader \"models/bench/tube\"\n\n\tnumverts %ld\n", vertices);
  for (long i = 0; i < vertices; ++i) {
    const int ring = static_cast<int>(i / segments);
    const int segment = static_cast<int>(i % segments);
    std::fprintf(out, "\tvert %ld ( %.6f %.6f ) %ld %d\n", i, static_cast<double>(segment) / segments,
                 rings > 1 ? static_cast<double>(ring) / (rings - 1) : 0.0, i * kWeightsPerVertex, kWeightsPerVertex);
  }
  std::fprintf(out, "\n\tnumtris %ld\n", triangles);
  long t = 0;
  for (int ring = 0; ring + 1 < rings; ++ring) {
    for (int segment = 0; segment < segments; ++segment) {
      const long a = static_cast<long>(ring) * segments + segment;
      const long b = static_cast<long>(ring) * segments + (segment + 1) % segments;
      const long c = a + segments;
      const long d = b + segments;
      std::fprintf(out, "\ttri %ld %ld %ld %ld\n", t++, a, c, b);
      std::fprintf(out, "\ttri %ld %ld %ld %ld\n", t++, b, c, d);
    }
  }
  std::fprintf(out, "\n\tnumweights %ld\n", vertices * kWeightsPerVertex);
  const double height = (joints - 1) * kJointSpacing;
  for (long i = 0; i < vertices; ++i) {
    const int ring = static_cast<int>(i / segments);
    const int segment = static_cast<int>(i % segments);
    const double angle = 2.0 * M_PI * segment / segments;
    const double x = kRadius * std::cos(angle);
    const double y = rings > 1 ? height * ring / (rings - 1) : 0.0;
    const double z = kRadius * std::sin(angle);
    int first;
    double bias[kWeightsPerVertex];
    RingWeights(ring, rings, joints, &first, bias);
    for (int k = 0; k < kWeightsPerVertex; ++k) {
      const int joint = first + k < joints ? first + k : joints - 1;
      // Joints carry no rotation in the bind pose: the weight position is the
      // vertex position relative to the joint.
      std::fprintf(out, "\tweight %ld %d %.4f ( %.4f %.4f %.4f )\n", i * kWeightsPerVertex + k, joint, bias[k], x,
                   y - joint * kJointSpacing, z);
    }
  }
  std::fprintf(out, "}\n");
  if (std::fclose(out) != 0) Fail("cannot write the mesh file");
}

void WriteAnimation(const std::string& path, int joints, int frames) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) Fail("cannot write the animation file");
  std::fprintf(out,
               "MD5Version 10\ncommandline \"om_bench_make_md5\"\n\nnumFrames %d\nnumJoints %d\nframeRate 24\n"
               "numAnimatedComponents %d\n\nhierarchy {\n",
               frames, joints, joints * 6);
  for (int j = 0; j < joints; ++j) std::fprintf(out, "\t\"bone%02d\"\t%d 63 %d\n", j, j - 1, j * 6);
  std::fprintf(out, "}\n\nbounds {\n");
  const double height = (joints - 1) * kJointSpacing;
  for (int f = 0; f < frames; ++f) {
    std::fprintf(out, "\t( %.4f %.4f %.4f ) ( %.4f %.4f %.4f )\n", -kRadius * 2, 0.0, -kRadius * 2, kRadius * 2, height,
                 kRadius * 2);
  }
  std::fprintf(out, "}\n\nbaseframe {\n");
  for (int j = 0; j < joints; ++j) std::fprintf(out, "\t( 0 %.4f 0 ) ( 0 0 0 )\n", j == 0 ? 0.0 : kJointSpacing);
  std::fprintf(out, "}\n");
  for (int f = 0; f < frames; ++f) {
    std::fprintf(out, "\nframe %d {\n", f);
    const double phase = 2.0 * M_PI * f / 48.0;
    for (int j = 0; j < joints; ++j) {
      // A gentle wave down the chain: each joint bends about x and z a little.
      const double a = 0.03 * std::sin(phase + 0.2 * j);
      const double b = 0.02 * std::cos(phase + 0.15 * j);
      std::fprintf(out, "\t%.6f %.6f %.6f %.6f %.6f %.6f\n", 0.01 * j * std::sin(phase),
                   j == 0 ? 0.0 : kJointSpacing, 0.0, a, 0.005 * std::sin(phase), b);
    }
    std::fprintf(out, "}\n");
  }
  if (std::fclose(out) != 0) Fail("cannot write the animation file");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) Fail("usage: om_bench_make_md5 <base path> <rings> <segments> <joints> <frames>");
  const std::string base = argv[1];
  const int rings = ParseCount(argv[2], 1);
  const int segments = ParseCount(argv[3], 1);
  const int joints = ParseCount(argv[4], kWeightsPerVertex);
  const int frames = ParseCount(argv[5], 1);
  WriteMesh(base + ".md5mesh", rings, segments, joints);
  WriteAnimation(base + ".md5anim", joints, frames);
  return 0;
}
