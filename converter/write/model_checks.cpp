/*
 * Finds the first part of a model the DPM writer cannot write and describes it in a newline-ended
 * message; an empty string means none was found. Meshes are checked in order before the weights'
 * bindings.
 */
#include "model_checks.h"

#include <vector>

namespace ORVA {

namespace {

std::string MeshMessage(const char* what, uint32_t mesh) {
  return "Mesh " + std::to_string(mesh) + " has no " + what + "\n";
}

}  // namespace

std::string FindUnwritablePart(const MeshGroup& group, const ovSKNAssembledModel& link) {
  for (uint32_t i = 0; i < group.MeshCount(); ++i) {
    const Mesh& mesh = group.GetMesh(i);
    if (mesh.LayerCount() == 0) return MeshMessage("texture", i);
    const TextureLayer& layer = mesh.layers[0];
    // Coordinates must be both flagged and present for every vertex.
    if (!(layer.flags & kLayerHasTextureCoordinates) || layer.textureCoordinates.Count() != mesh.VertexCount())
      return MeshMessage("texture coordinates", i);
    if (!mesh.HasNormals() || mesh.normals.Count() != mesh.VertexCount()) return MeshMessage("normals", i);
  }
  // Only bindings some weight uses must match a bone; unused bindings may stay unmatched.
  std::vector<bool> used(group.BindingCount(), false);
  for (const WeightRecord& record : group.weights) used[record.binding] = true;
  for (uint32_t b = 0; b < group.BindingCount(); ++b) {
    if (used[b] && link.BoneOfBinding(b) < 0)
      return "Bone binding " + std::string(group.bindings[b].Text()) + " matches no bone of the skeleton\n";
  }
  return std::string();
}

}  // namespace ORVA
