/*
 * Checks a decoded model against the rules declared in dpm_checks.h and fills a CheckReport.
 * CheckModel walks the bones, then each mesh's triangle indices and per-vertex influences, then
 * each frame's poses, so the findings appear in that order. Every violation goes through
 * Collector, which counts it and says whether its text still fits under the per-kind cap; the text
 * is built only when it does.
 */
#include "dpm_checks.h"

#include <cmath>
#include <cstdio>

namespace om::dpm {

namespace {

class Collector {
 public:
  explicit Collector(CheckReport* report) : report_(report) {}

  // True when a finding of this kind is still shown (then the caller adds its text).
  bool Count(Violation kind) {
    // The count goes up for every violation, whether it is shown or not. Because the comparison
    // comes after the increment, the first ten of a kind get through; the eleventh gives 11 <= 10,
    // which is false, so it is only counted.
    return ++report_->counts[static_cast<int>(kind)] <= kFindingsShownPerKind;
  }
  void Add(Violation kind, const std::string& text) { report_->findings.push_back(Finding{kind, text}); }

 private:
  CheckReport* report_;
};

}  // namespace

std::string QuotedName(const std::string& name) {
  std::string out = "\"";
  for (unsigned char c : name) {
    // Printable ASCII other than the quote and the backslash is kept as it is. Every other byte
    // becomes \xHH, so a tab gives \x09 and a quote gives \x22.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out + "\"";
}

namespace {

std::string Quoted(const std::string& name) { return QuotedName(name); }

std::string Real(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

// Weight sums and all-zero matrices do not count here: they are recorded in the report but do not
// make the model undrawable.
bool CheckReport::Drawable() const {
  return counts[static_cast<int>(Violation::kParentNotBelowBone)] == 0 &&
         counts[static_cast<int>(Violation::kTriangleIndexTooLarge)] == 0 &&
         counts[static_cast<int>(Violation::kInfluenceBoneTooLarge)] == 0;
}

CheckReport CheckModel(const Model& model) {
  CheckReport report;
  Collector collect(&report);
  const uint64_t boneCount = model.bones.size();
  for (uint64_t b = 0; b < boneCount; ++b) {
    const int64_t parent = model.bones[b].parent;
    // A parent of -1 marks a root; any other parent must be a smaller index. So bone 0 may only
    // have -1, and bone 3 with parent 3 is reported.
    if ((parent >= static_cast<int64_t>(b) || parent < -1) && collect.Count(Violation::kParentNotBelowBone))
      collect.Add(Violation::kParentNotBelowBone, "bone " + std::to_string(b) + " " + Quoted(model.bones[b].name) +
                                                      ": parent " + std::to_string(parent) +
                                                      " is not below the bone's index");
  }
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    const Mesh& mesh = model.meshes[i];
    const std::string name = "mesh " + std::to_string(i);
    // Indices come three per triangle, so index k belongs to triangle k / 3; for example, index 7
    // is in triangle 2.
    for (size_t k = 0; k < mesh.indices.size(); ++k)
      if (mesh.indices[k] >= mesh.VertexCount() && collect.Count(Violation::kTriangleIndexTooLarge))
        collect.Add(Violation::kTriangleIndexTooLarge, name + " triangle " + std::to_string(k / 3) + ": vertex index " +
                                                           std::to_string(mesh.indices[k]) +
                                                           " is not below the vertex count " +
                                                           std::to_string(mesh.VertexCount()));
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
      float sum = 0.0f;
      // The influences of vertex v run from firstInfluence[v] up to firstInfluence[v + 1]. A
      // vertex with no influences keeps a sum of 0 and is reported as a weight-sum violation.
      for (uint32_t j = mesh.firstInfluence[v]; j < mesh.firstInfluence[v + 1]; ++j) {
        const Influence& influence = mesh.influences[j];
        sum += influence.weight;
        if (influence.bone >= boneCount && collect.Count(Violation::kInfluenceBoneTooLarge))
          collect.Add(Violation::kInfluenceBoneTooLarge, name + " vertex " + std::to_string(v) + ": bone " +
                                                             std::to_string(influence.bone) +
                                                             " is not below the bone count " +
                                                             std::to_string(boneCount));
      }
      // Written as a negated test so a NaN sum counts as wrong too.
      if (!(std::fabs(sum - 1.0f) <= kWeightSumTolerance) && collect.Count(Violation::kWeightSum))
        collect.Add(Violation::kWeightSum,
                    name + " vertex " + std::to_string(v) + ": weights sum to " + Real(sum) + ", not 1");
    }
  }
  for (size_t f = 0; f < model.frames.size(); ++f) {
    const Frame& frame = model.frames[f];
    for (size_t b = 0; b < frame.poses.size(); ++b) {
      bool zero = true;
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) zero = zero && frame.poses[b].m[row][col] == 0.0f;
      if (zero && collect.Count(Violation::kZeroPoseMatrix))
        collect.Add(Violation::kZeroPoseMatrix, "frame " + std::to_string(f) + " " + Quoted(frame.entry.name) +
                                                    ": bone " + std::to_string(b) + " has an all-zero matrix");
    }
  }
  return report;
}

}  // namespace om::dpm
