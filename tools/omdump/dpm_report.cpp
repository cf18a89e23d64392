/*
 * Turns a read DPM model and its check report into omdump's text or JSON report, or into a failure
 * report when reading stopped. Both renderers walk header, bones, meshes, frames and warnings in
 * that order and share Children, Figures and WarningTexts, so the two forms agree. The JSON is
 * assembled by hand, with a comma before every list element but the first.
 */
#include "dpm_report.h"

#include <cstdio>
#include <map>
#include <vector>

#include "json_text.h"
#include "text_quote.h"

namespace {

namespace dpm = om::dpm;

std::string Real(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string Triple(const float v[3]) { return "(" + Real(v[0]) + ", " + Real(v[1]) + ", " + Real(v[2]) + ")"; }

std::string JsonTriple(const float v[3]) {
  return "[" + JsonReal(v[0]) + ", " + JsonReal(v[1]) + ", " + JsonReal(v[2]) + "]";
}

// Bones whose parent field names them, in bone order.
std::vector<std::vector<uint32_t>> Children(const dpm::Model& model) {
  // One list per bone, so a bone without children still has an entry and indexing by bone index is
  // always in range.
  std::vector<std::vector<uint32_t>> children(model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const int32_t parent = model.bones[b].parent;
    // Negative parents mark roots and out-of-range parents are skipped; a parent at or above the
    // child's own index still lists it, so children appear whatever the bone order.
    if (parent >= 0 && static_cast<size_t>(parent) < model.bones.size())
      children[parent].push_back(static_cast<uint32_t>(b));
  }
  return children;
}

// The histogram is an ordered map, so influence counts print in ascending order in both forms.
struct MeshFigures {
  std::map<uint32_t, uint32_t> influenceHistogram;  // influences per vertex -> vertices
  // Stays false for a mesh without vertices, which then shows "-" or null rather than a 0 to 0
  // range.
  bool haveWeights = false;
  float minWeightSum = 0.0f;
  float maxWeightSum = 0.0f;
};

MeshFigures Figures(const dpm::Mesh& mesh) {
  MeshFigures figures;
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    // Vertex v's influences are influences[first, end), read from offsets v and v+1; offsets 0, 2,
    // 5 give vertex 0 two influences and vertex 1 three.
    const uint32_t first = mesh.firstInfluence[v];
    const uint32_t end = mesh.firstInfluence[v + 1];
    // operator[] starts a new count at 0, so the histogram holds only influence counts that occur.
    ++figures.influenceHistogram[end - first];
    float sum = 0.0f;
    for (uint32_t j = first; j < end; ++j) sum += mesh.influences[j].weight;
    // The first vertex seeds both extremes; after that min and max only move outward.
    if (!figures.haveWeights || sum < figures.minWeightSum) figures.minWeightSum = sum;
    if (!figures.haveWeights || sum > figures.maxWeightSum) figures.maxWeightSum = sum;
    figures.haveWeights = true;
  }
  return figures;
}

// The warning lines: every finding shown, then how many of each kind were not.
std::vector<std::string> WarningTexts(const dpm::CheckReport& checks) {
  std::vector<std::string> texts;
  for (const dpm::Finding& finding : checks.findings) texts.push_back(finding.text);
  static const char* const kKinds[] = {"bones with a parent not below their index",
                                       "triangle indices not below the vertex count",
                                       "influences with a bone not below the bone count",
                                       "vertices whose weights do not sum to 1",
                                       "all-zero bone matrices"};
  // counts holds every violation of a kind while findings kept at most kFindingsShownPerKind of
  // them; with a count of 7 and a limit of 5 this adds "2 more ...". kKinds is indexed by the same
  // kind numbers as counts.
  for (int kind = 0; kind < 5; ++kind)
    if (checks.counts[kind] > dpm::kFindingsShownPerKind)
      texts.push_back(std::to_string(checks.counts[kind] - dpm::kFindingsShownPerKind) + " more " + kKinds[kind]);
  return texts;
}

std::string FrameLine(const dpm::Frame& frame, size_t index) {
  const dpm::Bounds& b = frame.entry.bounds;
  return "  " + std::to_string(index) + " " + QuotedText(frame.entry.name) + " bounds " + Triple(b.mins) + " to " +
         Triple(b.maxs) + ", yaw radius " + Real(b.yawRadius) + ", all radius " + Real(b.allRadius) + "\n";
}

}  // namespace

std::string RenderDpmText(const dpm::Model& model, const dpm::CheckReport& checks, const std::string& fileName,
                          bool allFrames) {
  const dpm::Header& h = model.header;
  // These lines print the header's own counts; the section headings below print the sizes of the
  // lists actually read.
  std::string out = "DPM model " + QuotedText(fileName) + ", " + std::to_string(h.fileSize) + " bytes\n";
  out += "  type " + std::to_string(h.type) + ", bones " + std::to_string(h.boneCount) + ", meshes " +
         std::to_string(h.meshCount) + ", frames " + std::to_string(h.frameCount) + "\n";
  out += "  bounds " + Triple(h.bounds.mins) + " to " + Triple(h.bounds.maxs) + ", yaw radius " +
         Real(h.bounds.yawRadius) + ", all radius " + Real(h.bounds.allRadius) + "\n";

  out += "\nBones: " + std::to_string(model.bones.size()) + "\n";
  const std::vector<std::vector<uint32_t>> children = Children(model);
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const int32_t parent = model.bones[b].parent;
    out += "  " + std::to_string(b) + " " + QuotedText(model.bones[b].name) + " parent " +
           (parent < 0 ? std::string("-") : std::to_string(parent)) + ", children ";
    if (children[b].empty()) out += "-";
    for (size_t k = 0; k < children[b].size(); ++k) out += (k ? " " : "") + std::to_string(children[b][k]);
    out += "\n";
  }

  out += "\nMeshes: " + std::to_string(model.meshes.size()) + "\n";
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    const dpm::Mesh& mesh = model.meshes[i];
    const MeshFigures figures = Figures(mesh);
    out += "  " + std::to_string(i) + " texture " + QuotedText(mesh.entry.shader) + ", vertices " +
           std::to_string(mesh.VertexCount()) + ", triangles " + std::to_string(mesh.TriangleCount()) + "\n";
    out += "    influences per vertex";
    // An empty histogram, from a mesh without vertices, shows "-".
    if (figures.influenceHistogram.empty()) out += " -";
    size_t k = 0;
    for (const auto& [influences, vertices] : figures.influenceHistogram)
      out += std::string(k++ ? ", " : " ") + std::to_string(influences) + " x" + std::to_string(vertices);
    out += "; weight sums ";
    out += figures.haveWeights ? Real(figures.minWeightSum) + " to " + Real(figures.maxWeightSum) : "-";
    out += "\n";
  }

  out += "\nFrames: " + std::to_string(model.frames.size()) + "\n";
  const size_t count = model.frames.size();
  // With the limits 12, 8 and 2, a list of 12 frames is shown whole, while 13 or more show frames
  // 0 to 7, a "more frames" line, then the last two.
  const bool abbreviate = !allFrames && count > kFramesAbbreviatedAbove;
  for (size_t f = 0; f < count; ++f) {
    if (abbreviate && f == kFramesShownFirst) {
      out += "  ... " + std::to_string(count - kFramesShownFirst - kFramesShownLast) +
             " more frames (--all shows every frame)\n";
      // For 20 frames the line says 20 - 8 - 2 = 10 more, and f jumps to 18 before printing, so
      // frames 18 and 19 follow and the loop ends.
      f = count - kFramesShownLast;
    }
    out += FrameLine(model.frames[f], f);
  }

  const std::vector<std::string> warnings = WarningTexts(checks);
  // The blank line before the warnings appears only when there is at least one warning.
  if (!warnings.empty()) out += "\n";
  for (const std::string& warning : warnings) out += "Warning: " + warning + "\n";
  return out;
}

// Unlike the text form, every frame is written, and a negative parent is written as its number.
std::string RenderDpmJson(const dpm::Model& model, const dpm::CheckReport& checks, const std::string& fileName) {
  const dpm::Header& h = model.header;
  std::string out = "{\n";
  out += "  \"file\": " + JsonString(fileName) + ",\n";
  out += "  \"format\": \"dpm\",\n";
  out += "  \"fileSize\": " + std::to_string(h.fileSize) + ",\n";
  out += "  \"type\": " + std::to_string(h.type) + ",\n";
  out += "  \"boneCount\": " + std::to_string(h.boneCount) + ",\n";
  out += "  \"meshCount\": " + std::to_string(h.meshCount) + ",\n";
  out += "  \"frameCount\": " + std::to_string(h.frameCount) + ",\n";
  out += "  \"bounds\": {\"mins\": " + JsonTriple(h.bounds.mins) + ", \"maxs\": " + JsonTriple(h.bounds.maxs) +
         ", \"yawRadius\": " + JsonReal(h.bounds.yawRadius) + ", \"allRadius\": " + JsonReal(h.bounds.allRadius) +
         "},\n";

  out += "  \"bones\": [";
  const std::vector<std::vector<uint32_t>> children = Children(model);
  for (size_t b = 0; b < model.bones.size(); ++b) {
    // The comma goes before each element but the first, so the list never ends in a trailing
    // comma.
    out += std::string(b ? "," : "") + "\n    {\"index\": " + std::to_string(b) +
           ", \"name\": " + JsonString(model.bones[b].name) + ", \"parent\": " +
           std::to_string(model.bones[b].parent) + ", \"children\": [";
    for (size_t k = 0; k < children[b].size(); ++k) out += (k ? ", " : "") + std::to_string(children[b][k]);
    out += "]}";
  }
  // An empty list closes on its own line as "[]," and a non-empty one closes on a separate
  // indented line.
  out += model.bones.empty() ? "],\n" : "\n  ],\n";

  out += "  \"meshes\": [";
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    const dpm::Mesh& mesh = model.meshes[i];
    const MeshFigures figures = Figures(mesh);
    out += std::string(i ? "," : "") + "\n    {\"index\": " + std::to_string(i) +
           ", \"texture\": " + JsonString(mesh.entry.shader) + ", \"vertices\": " +
           std::to_string(mesh.VertexCount()) + ", \"triangles\": " + std::to_string(mesh.TriangleCount()) +
           ", \"influencesPerVertex\": [";
    size_t k = 0;
    for (const auto& [influences, vertices] : figures.influenceHistogram)
      out += std::string(k++ ? ", " : "") + "{\"influences\": " + std::to_string(influences) +
             ", \"vertices\": " + std::to_string(vertices) + "}";
    out += "], \"weightSum\": ";
    // A mesh without vertices gets null here instead of a min and max.
    out += figures.haveWeights ? "{\"min\": " + JsonReal(figures.minWeightSum) + ", \"max\": " +
                                     JsonReal(figures.maxWeightSum) + "}"
                               : "null";
    out += "}";
  }
  out += model.meshes.empty() ? "],\n" : "\n  ],\n";

  out += "  \"frames\": [";
  for (size_t f = 0; f < model.frames.size(); ++f) {
    const dpm::FrameEntry& entry = model.frames[f].entry;
    out += std::string(f ? "," : "") + "\n    {\"index\": " + std::to_string(f) + ", \"name\": " +
           JsonString(entry.name) + ", \"mins\": " + JsonTriple(entry.bounds.mins) + ", \"maxs\": " +
           JsonTriple(entry.bounds.maxs) + ", \"yawRadius\": " + JsonReal(entry.bounds.yawRadius) +
           ", \"allRadius\": " + JsonReal(entry.bounds.allRadius) + "}";
  }
  out += model.frames.empty() ? "],\n" : "\n  ],\n";

  out += "  \"warnings\": [";
  const std::vector<std::string> warnings = WarningTexts(checks);
  for (size_t k = 0; k < warnings.size(); ++k) out += std::string(k ? "," : "") + "\n    " + JsonString(warnings[k]);
  out += warnings.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

// The copy with its file cleared keeps the file name out of the detail, since the first line
// already names the file.
std::string RenderDpmFailureText(const om::Error& error, const std::string& fileName, size_t fileSize) {
  om::Error place = error;
  place.where.file.clear();
  return "DPM model " + QuotedText(fileName) + ", " + std::to_string(fileSize) +
         " bytes\n\nReading stopped: " + place.Detail() + "\n";
}

// The JSON splits the error into message, offset, record and reason; offset and record are null
// when the error has none, so scripts can test for them.
std::string RenderDpmFailureJson(const om::Error& error, const std::string& fileName, size_t fileSize) {
  const om::Where& where = error.where;
  return "{\n  \"file\": " + JsonString(fileName) +
         ",\n  \"format\": \"dpm\",\n  \"fileSize\": " + std::to_string(fileSize) +
         ",\n  \"stopped\": {\"message\": " + JsonString(error.what) +
         ", \"offset\": " + (where.HasOffset() ? std::to_string(where.offset) : "null") +
         ", \"record\": " + (where.record.empty() ? "null" : JsonString(where.record)) +
         ", \"reason\": " + JsonString(error.why) + "}\n}\n";
}
