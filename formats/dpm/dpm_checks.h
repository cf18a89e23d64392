// What engines that load DPM models rely on, checked on a model that was
// read: bones come after their parents, triangles and influences name
// vertices and bones that exist, a vertex's weights sum to 1, and no frame
// gives a bone an all-zero matrix. Each violation is reported, none stops
// the check. Safe on any model the reader produced.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dpm_model.h"

namespace om::dpm {

enum class Violation {
  kParentNotBelowBone,     // parent index not below the bone's own, or below -1
  kTriangleIndexTooLarge,  // a triangle's vertex index not below the mesh's vertex count
  kInfluenceBoneTooLarge,  // an influence's bone number not below the bone count
  kWeightSum,              // a vertex's weights do not sum to 1 within kWeightSumTolerance
  kZeroPoseMatrix,         // a frame gives a bone a matrix of twelve zeros
};

inline constexpr float kWeightSumTolerance = 0.01f;

struct Finding {
  Violation kind;
  std::string text;  // one line, naming the bone, mesh, vertex, triangle or frame
};

struct CheckReport {
  // At most kFindingsShownPerKind of each kind, in file order.
  std::vector<Finding> findings;
  // How many of each kind were found, shown or not (indexed by Violation).
  uint64_t counts[5] = {0, 0, 0, 0, 0};

  // True when a renderer can skin and draw the model: every parent comes
  // before its bone and every index and bone number is in range.
  bool Drawable() const;
};

inline constexpr size_t kFindingsShownPerKind = 10;

CheckReport CheckModel(const Model& model);

// A name as the findings show it: quoted, with bytes outside printable ASCII
// (and the quote and backslash) as \xHH, so a crafted name cannot send
// control bytes to a terminal.
std::string QuotedName(const std::string& name);

}  // namespace om::dpm
