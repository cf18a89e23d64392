/*
 * Computes every number of the synthetic tube from its size and an index, with no stored state, so
 * each generator can ask for any vertex, triangle, joint height or pose in any order. Each value
 * passes through AsPrinted, so it equals what the MD5 text prints and reads back. RingWeights
 * picks four consecutive joints per ring, and Vertex and Triangle map flat indices onto ring and
 * segment. ParseTubeSize and FailGenerator handle both generators' command lines.
 */
#include "synthetic_tube.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace om::bench {

namespace {

// The first of the four joints that weigh a ring, and the weights' biases.
void RingWeights(int ring, int rings, int joints, int* firstJoint, double bias[kWeightsPerVertex]) {
  // The ring's place along the chain in joint units: with 5 joints and 9 rings, ring 4 gives along
  // 2.0, so first is 1.
  const double along = (joints - 1) * (rings > 1 ? static_cast<double>(ring) / (rings - 1) : 0.0);
  int first = static_cast<int>(along) - 1;
  if (first < 0) first = 0;
  // Keeps all four joints inside the chain; with 5 joints, first is at most 1.
  if (first > joints - kWeightsPerVertex) first = joints - kWeightsPerVertex;
  // Stops a negative start when the chain has fewer joints than kWeightsPerVertex.
  if (first < 0) first = 0;
  *firstJoint = first;
  // The four biases sum to 1.0 for any fraction f; at f = 0 they are 0.1, 0.5, 0.3 and 0.1.
  const double f = along - std::floor(along);
  bias[0] = 0.1 * (1.0 - f);
  bias[1] = 0.5 - 0.1 * f;
  bias[2] = 0.3 + 0.1 * f;
  bias[3] = 0.1 + 0.1 * f;
}

}  // namespace

// Rounds as printf does, so 0.123456 with 4 decimals becomes 0.1235.
double AsPrinted(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::strtod(text, nullptr);
}

long VertexCount(const TubeSize& size) { return static_cast<long>(size.rings) * size.segments; }

// Each pair of neighbouring rings gives segments quads of two triangles, and a single ring gives
// none.
long TriangleCount(const TubeSize& size) { return static_cast<long>(size.rings - 1) * size.segments * 2; }

TubeVertex Vertex(const TubeSize& size, long index) {
  // Indices run ring by ring: index = ring x segments + segment.
  const int ring = static_cast<int>(index / size.segments);
  const int segment = static_cast<int>(index % size.segments);
  TubeVertex vertex;
  vertex.u = AsPrinted(static_cast<double>(segment) / size.segments, kUvDecimals);
  vertex.v = AsPrinted(size.rings > 1 ? static_cast<double>(ring) / (size.rings - 1) : 0.0, kUvDecimals);
  const double angle = 2.0 * M_PI * segment / size.segments;
  const double x = kRadius * std::cos(angle);
  // Rings spread evenly from the root to the top joint; a single ring sits at height 0.
  const double y = size.rings > 1 ? (size.joints - 1) * kJointSpacing * ring / (size.rings - 1) : 0.0;
  const double z = kRadius * std::sin(angle);
  int first;
  double bias[kWeightsPerVertex];
  RingWeights(ring, size.rings, size.joints, &first, bias);
  for (int k = 0; k < kWeightsPerVertex; ++k) {
    TubeWeight& weight = vertex.weights[k];
    // Keeps the joint index inside the chain.
    weight.joint = first + k < size.joints ? first + k : size.joints - 1;
    weight.bias = AsPrinted(bias[k], kJointDecimals);
    weight.offset[0] = AsPrinted(x, kJointDecimals);
    // The offset is the height above the joint's bind position, so with biases summing to 1 the
    // weighted sum of joint height plus offset gives the vertex height back.
    weight.offset[1] = AsPrinted(y - weight.joint * kJointSpacing, kJointDecimals);
    weight.offset[2] = AsPrinted(z, kJointDecimals);
  }
  return vertex;
}

// Quad t / 2 joins a ring to the next one; b wraps to segment 0 so the tube closes. With 8
// segments, t = 15 gives a = 7, b = 0, c = 15, d = 8 and corners (0, 15, 8).
void Triangle(const TubeSize& size, long t, long corners[3]) {
  const long quad = t / 2;
  const int ring = static_cast<int>(quad / size.segments);
  const int segment = static_cast<int>(quad % size.segments);
  const long a = static_cast<long>(ring) * size.segments + segment;
  const long b = static_cast<long>(ring) * size.segments + (segment + 1) % size.segments;
  const long c = a + size.segments;
  const long d = b + size.segments;
  if (t % 2 == 0) {
    corners[0] = a, corners[1] = c, corners[2] = b;
  } else {
    corners[0] = b, corners[1] = c, corners[2] = d;
  }
}

double JointBindHeight(int joint) { return AsPrinted(joint * kJointSpacing, kJointDecimals); }

TubePose Pose(int joint, int frame) {
  // A gentle wave down the chain: each joint bends about x and z a little.
  const double phase = 2.0 * M_PI * frame / 48.0;
  TubePose pose;
  pose.position[0] = AsPrinted(0.01 * joint * std::sin(phase), kFrameDecimals);
  // The root stays at the origin, and every other joint sits kJointSpacing above its parent.
  pose.position[1] = AsPrinted(joint == 0 ? 0.0 : kJointSpacing, kFrameDecimals);
  pose.position[2] = 0.0;
  pose.rotation[0] = AsPrinted(0.03 * std::sin(phase + 0.2 * joint), kFrameDecimals);
  pose.rotation[1] = AsPrinted(0.005 * std::sin(phase), kFrameDecimals);
  pose.rotation[2] = AsPrinted(0.02 * std::cos(phase + 0.15 * joint), kFrameDecimals);
  return pose;
}

// Used by both generators for usage errors, bad counts and failed writes.
void FailGenerator(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}

namespace {

int ParseCount(const char* text, int low) {
  // Text with no number reads as 0, which every lower bound rejects; the upper bound is ten
  // million.
  const long value = std::strtol(text, nullptr, 10);
  if (value < low || value > 10000000) FailGenerator("count out of range");
  return static_cast<int>(value);
}

}  // namespace

// Requiring at least kWeightsPerVertex joints gives RingWeights four distinct joints.
TubeSize ParseTubeSize(char* const counts[4]) {
  return TubeSize{ParseCount(counts[0], 1), ParseCount(counts[1], 1), ParseCount(counts[2], kWeightsPerVertex),
                  ParseCount(counts[3], 1)};
}

}  // namespace om::bench
