// Node transforms: each node's local pose (its matrix, or translation,
// rotation and scale, which animations replace) and the world matrices of a
// set of nodes, parents before children.
#pragma once
#include <cstdint>
#include <vector>

#include "gltf_document.h"
#include "gltf_math.h"

struct NodePose {
  double translation[3];
  Quat rotation;
  double scale[3];
};

// The nodes' own poses as the file gives them.
std::vector<NodePose> RestPoses(const GltfDocument& document);

// The local matrix of node n in the pose (a node with a matrix keeps it).
Affine LocalMatrix(const GltfDocument& document, uint32_t node, const NodePose& pose);

// The given nodes and all their ancestors, every parent before its children.
std::vector<uint32_t> WithAncestorsTopDown(const GltfDocument& document, const std::vector<uint32_t>& nodes);

// World matrices of the nodes in order (as WithAncestorsTopDown gives them),
// written into world (indexed by node, sized to the node count).
void ComputeWorld(const GltfDocument& document, const std::vector<uint32_t>& order,
                  const std::vector<NodePose>& poses, std::vector<Affine>* world);

// The scene's nodes depth first (each node before its children, children in
// their listed order), starting from the scene's root nodes.
std::vector<uint32_t> SceneNodesDepthFirst(const GltfDocument& document);

// Every node, each after its parent (roots first, then level by level).
std::vector<uint32_t> AllNodesTopDown(const GltfDocument& document);
