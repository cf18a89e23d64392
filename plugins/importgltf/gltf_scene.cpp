/*
 * Builds node poses and world matrices from the parsed document. RestPoses copies each node's
 * translation, rotation and scale, and LocalMatrix turns a pose into a matrix unless the node
 * carries its own matrix. ComputeWorld composes parent times local along an order from
 * WithAncestorsTopDown, which places each parent before its children, so a parent's world matrix
 * is written before any child reads it. SceneNodesDepthFirst and AllNodesTopDown give traversal
 * orders. All functions index by node number and take document.parent as -1 for a root.
 */
#include "gltf_scene.h"

std::vector<NodePose> RestPoses(const GltfDocument& document) {
  std::vector<NodePose> poses(document.nodes.size());
  for (size_t n = 0; n < poses.size(); ++n) {
    const GltfNode& node = document.nodes[n];
    NodePose& pose = poses[n];
    for (int k = 0; k < 3; ++k) {
      pose.translation[k] = node.translation[k];
      pose.scale[k] = node.scale[k];
    }
    pose.rotation = Quat{node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]};
  }
  return poses;
}

Affine LocalMatrix(const GltfDocument& document, uint32_t node, const NodePose& pose) {
  const GltfNode& source = document.nodes[node];
  // A node with its own matrix ignores the pose entirely, so translation, rotation or scale put
  // into its NodePose change nothing.
  if (source.hasMatrix) return FromColumnMajor(source.matrix);
  return FromTrs(pose.translation, pose.rotation, pose.scale);
}

std::vector<uint32_t> WithAncestorsTopDown(const GltfDocument& document, const std::vector<uint32_t>& nodes) {
  // Each node's chain up to a node already taken, added top-down: the top's
  // parent is either none or taken before, so parents come first.
  std::vector<int32_t> depth(document.nodes.size(), -1);
  std::vector<uint32_t> order;
  for (uint32_t node : nodes) {
    std::vector<uint32_t> chain;
    // The walk stops at a root (-1) or at a node already marked, so an ancestor shared by several
    // nodes enters order only once; marking with 0 before the real depth is what makes later walks
    // treat the node as taken.
    for (int32_t n = static_cast<int32_t>(node); n >= 0 && depth[static_cast<size_t>(n)] < 0;
         n = document.parent[static_cast<size_t>(n)]) {
      chain.push_back(static_cast<uint32_t>(n));
      depth[static_cast<size_t>(n)] = 0;  // marked; depth set below
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const int32_t parent = document.parent[*it];
      depth[*it] = parent < 0 ? 0 : depth[static_cast<size_t>(parent)] + 1;
      order.push_back(*it);
    }
  }
  return order;
}

void ComputeWorld(const GltfDocument& document, const std::vector<uint32_t>& order,
                  const std::vector<NodePose>& poses, std::vector<Affine>* world) {
  world->resize(document.nodes.size());
  for (uint32_t node : order) {
    const Affine local = LocalMatrix(document, node, poses[node]);
    const int32_t parent = document.parent[node];
    (*world)[node] = parent < 0 ? local : Multiply((*world)[static_cast<size_t>(parent)], local);
  }
}

std::vector<uint32_t> SceneNodesDepthFirst(const GltfDocument& document) {
  std::vector<uint32_t> order;
  // Roots are pushed in reverse so the first listed root pops first; the same reversal for
  // children keeps their listed order. Example: children [a, b] are pushed b then a, so a and its
  // whole subtree come out before b.
  std::vector<uint32_t> stack(document.sceneNodes.rbegin(), document.sceneNodes.rend());
  while (!stack.empty()) {
    const uint32_t node = stack.back();
    stack.pop_back();
    order.push_back(node);
    const std::vector<uint32_t>& children = document.nodes[node].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return order;
}

std::vector<uint32_t> AllNodesTopDown(const GltfDocument& document) {
  std::vector<uint32_t> order;
  for (uint32_t node = 0; node < document.nodes.size(); ++node) {
    if (document.parent[node] < 0) order.push_back(node);
  }
  // The document has no cycles, so this reaches every node once.
  for (size_t i = 0; i < order.size(); ++i) {
    for (uint32_t child : document.nodes[order[i]].children) order.push_back(child);
  }
  return order;
}
