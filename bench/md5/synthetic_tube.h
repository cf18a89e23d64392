// The synthetic model of the pipeline benchmarks: a tube of rings x segments
// vertices around a straight chain of joints, every vertex weighted to four
// neighbouring joints (biases varying along the tube), and an animation at 24
// frames per second that moves and turns every joint in every frame (all six
// components animated). The MD5 generator writes it as text, the glTF
// generator as .glb; both take every number from here.
//
// Values are given as the MD5 text holds them (rounded to the decimals it
// prints, then read back), so both files carry the same numbers up to float32
// rounding. Coordinates are the MD5 file's: +Z up, the chain along +Y.
#pragma once

namespace om::bench {

inline constexpr int kWeightsPerVertex = 4;
inline constexpr double kJointSpacing = 4.0;
inline constexpr double kRadius = 6.0;
inline constexpr double kFrameRate = 24.0;
// Decimals the MD5 text prints: joint and weight values, texture
// coordinates and frame values.
inline constexpr int kJointDecimals = 4;
inline constexpr int kUvDecimals = 6;
inline constexpr int kFrameDecimals = 6;

struct TubeSize {
  int rings;
  int segments;
  int joints;  // at least kWeightsPerVertex
  int frames;
};

struct TubeWeight {
  int joint;
  double bias;
  double offset[3];  // the vertex position relative to the joint (joints are unrotated in the bind pose)
};

struct TubeVertex {
  double u, v;
  TubeWeight weights[kWeightsPerVertex];
};

// A joint's values in one frame, relative to its parent: the position and the
// x, y, z of a unit quaternion whose w is -sqrt(1 - x2 - y2 - z2), as MD5
// files store rotations.
struct TubePose {
  double position[3];
  double rotation[3];
};

// `value` as text with `decimals` decimals would read back.
double AsPrinted(double value, int decimals);

long VertexCount(const TubeSize& size);
long TriangleCount(const TubeSize& size);
TubeVertex Vertex(const TubeSize& size, long index);
// The corners of triangle t in the order the MD5 file lists them.
void Triangle(const TubeSize& size, long t, long corners[3]);
// Joint j binds at (0, j x spacing, 0) in model space, unrotated; its parent is j - 1.
double JointBindHeight(int joint);
TubePose Pose(int joint, int frame);

// Prints the message on standard error and ends the generator with status 1.
[[noreturn]] void FailGenerator(const char* message);

// The tube's size from a generator's four count arguments: rings, segments,
// joints (at least kWeightsPerVertex) and frames; a count out of range ends
// the generator.
TubeSize ParseTubeSize(char* const counts[4]);

}  // namespace om::bench
