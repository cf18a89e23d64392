// Writes the synthetic tube of synthetic_tube.h as an MD5 model and animation
// for the pipeline benchmark.
//
// Usage: om_bench_make_md5 <base path> <rings> <segments> <joints> <frames>
// writes <base>.md5mesh and <base>.md5anim.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "synthetic_tube.h"

namespace {

using namespace om::bench;

// Writes the joints, then one mesh whose vertices each name their own block of kWeightsPerVertex
// weights, then the triangles and the weights themselves; a failed open or close ends the program
// through FailGenerator.
void WriteMesh(const std::string& path, const TubeSize& size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) FailGenerator("cannot write the mesh file");
  const long vertices = VertexCount(size);
  std::fprintf(out, "MD5Version 10\ncommandline \"om_bench_make_md5\"\n\nnumJoints %d\nnumMeshes 1\n\njoints {\n",
               size.joints);
  for (int j = 0; j < size.joints; ++j) {
    // Joint j's parent is j - 1, so joint 0 writes -1; JointBindHeight is already rounded to the
    // four decimals printed here.
    std::fprintf(out, "\t\"bone%02d\"\t%d ( 0 %.4f 0 ) ( 0 0 0 )\n", j, j - 1, JointBindHeight(j));
  }
  std::fprintf(out, "}\n\nmesh {\n\tshader \"models/bench/tube\"\n\n\tnumverts %ld\n", vertices);
  for (long i = 0; i < vertices; ++i) {
    const TubeVertex vertex = Vertex(size, i);
    // Vertex i's weights start at i x kWeightsPerVertex, matching the numbering of the weight loop
    // below; with four weights, vertex 3 starts at weight 12.
    std::fprintf(out, "\tvert %ld ( %.6f %.6f ) %ld %d\n", i, vertex.u, vertex.v, i * kWeightsPerVertex,
                 kWeightsPerVertex);
  }
  std::fprintf(out, "\n\tnumtris %ld\n", TriangleCount(size));
  for (long t = 0; t < TriangleCount(size); ++t) {
    long corners[3];
    Triangle(size, t, corners);
    // Corners are written in Triangle's order, which is the order this format reads.
    std::fprintf(out, "\ttri %ld %ld %ld %ld\n", t, corners[0], corners[1], corners[2]);
  }
  std::fprintf(out, "\n\tnumweights %ld\n", vertices * kWeightsPerVertex);
  for (long i = 0; i < vertices; ++i) {
    const TubeVertex vertex = Vertex(size, i);
    for (int k = 0; k < kWeightsPerVertex; ++k) {
      const TubeWeight& w = vertex.weights[k];
      // Bias and offset were rounded to kJointDecimals by Vertex, so these four-decimal fields
      // hold exactly those values.
      std::fprintf(out, "\tweight %ld %d %.4f ( %.4f %.4f %.4f )\n", i * kWeightsPerVertex + k, w.joint, w.bias,
                   w.offset[0], w.offset[1], w.offset[2]);
    }
  }
  std::fprintf(out, "}\n");
  if (std::fclose(out) != 0) FailGenerator("cannot write the mesh file");
}

// Writes a hierarchy in which every joint animates all six components, one box of bounds per
// frame, the base frame and one line of six values per joint per frame.
void WriteAnimation(const std::string& path, const TubeSize& size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) FailGenerator("cannot write the animation file");
  std::fprintf(out,
               "MD5Version 10\ncommandline \"om_bench_make_md5\"\n\nnumFrames %d\nnumJoints %d\nframeRate %.0f\n"
               "numAnimatedComponents %d\n\nhierarchy {\n",
               size.frames, size.joints, kFrameRate, size.joints * 6);
  // Flags 63 set all six component bits, and joint j's values start at component j x 6, so joint 2
  // starts at 12.
  for (int j = 0; j < size.joints; ++j) std::fprintf(out, "\t\"bone%02d\"\t%d 63 %d\n", j, j - 1, j * 6);
  std::fprintf(out, "}\n\nbounds {\n");
  // The box is the same in every frame: twice the radius out in x and z, from the root up to the
  // top joint.
  const double height = (size.joints - 1) * kJointSpacing;
  for (int f = 0; f < size.frames; ++f) {
    std::fprintf(out, "\t( %.4f %.4f %.4f ) ( %.4f %.4f %.4f )\n", -kRadius * 2, 0.0, -kRadius * 2, kRadius * 2, height,
                 kRadius * 2);
  }
  std::fprintf(out, "}\n\nbaseframe {\n");
  // Base frame values are relative to the parent: the root at the origin, every other joint
  // kJointSpacing above its parent.
  for (int j = 0; j < size.joints; ++j) std::fprintf(out, "\t( 0 %.4f 0 ) ( 0 0 0 )\n", j == 0 ? 0.0 : kJointSpacing);
  std::fprintf(out, "}\n");
  for (int f = 0; f < size.frames; ++f) {
    std::fprintf(out, "\nframe %d {\n", f);
    for (int j = 0; j < size.joints; ++j) {
      // Six decimals match kFrameDecimals, which Pose already rounded to, so the file holds
      // exactly Pose's values.
      const TubePose pose = Pose(j, f);
      std::fprintf(out, "\t%.6f %.6f %.6f %.6f %.6f %.6f\n", pose.position[0], pose.position[1], pose.position[2],
                   pose.rotation[0], pose.rotation[1], pose.rotation[2]);
    }
    std::fprintf(out, "}\n");
  }
  if (std::fclose(out) != 0) FailGenerator("cannot write the animation file");
}

}  // namespace

int main(int argc, char** argv) {
  // Both files take the base path plus their own extension; ParseTubeSize ends the program on a
  // count out of range.
  if (argc != 6) FailGenerator("usage: om_bench_make_md5 <base path> <rings> <segments> <joints> <frames>");
  const std::string base = argv[1];
  const TubeSize size = ParseTubeSize(argv + 2);
  WriteMesh(base + ".md5mesh", size);
  WriteAnimation(base + ".md5anim", size);
  return 0;
}
