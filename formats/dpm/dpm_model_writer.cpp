/*
 * Lays a Model out as DPM bytes. It first counts the bones, each mesh's vertices, influences and
 * triangles, and the frames. From those counts LayoutPlan gives every part's offset and the file
 * size. The whole buffer is then allocated at once and filled: the header, the bone records, each
 * mesh's blocks and table entry, and each frame's pose block and table entry, each at its planned
 * offset. The header's counts, offsets and file size are replaced with planned values, while its
 * other fields pass through unchanged.
 */
#include "dpm_model_writer.h"

#include <cassert>

#include "byte_order.h"
#include "dpm_layout_plan.h"

namespace om::dpm {

std::vector<uint8_t> WriteModel(const Model& model) {
  LayoutCounts counts;
  counts.bones = model.bones.size();
  for (const Mesh& mesh : model.meshes)
    counts.meshes.push_back(MeshCounts{mesh.VertexCount(), mesh.influences.size(), mesh.TriangleCount()});
  counts.frames = model.frames.size();
  const LayoutPlan plan(counts);
  assert(plan.FitsFormat());

  // The vector is zero-filled, so any byte that no Store call writes stays zero.
  std::vector<uint8_t> out(plan.FileSize());
  Header header = model.header;
  // Every offset and size is narrowed to 32 bits here, which is why the plan must fit the format.
  header.fileSize = static_cast<uint32_t>(plan.FileSize());
  header.boneCount = static_cast<uint32_t>(model.bones.size());
  header.meshCount = static_cast<uint32_t>(model.meshes.size());
  header.frameCount = static_cast<uint32_t>(model.frames.size());
  header.bonesOffset = static_cast<uint32_t>(plan.BonesOffset());
  header.meshesOffset = static_cast<uint32_t>(plan.MeshesOffset());
  header.framesOffset = static_cast<uint32_t>(plan.FramesOffset());
  StoreHeader(out.data(), header);

  for (size_t b = 0; b < model.bones.size(); ++b) {
    const BoneRecord& bone = model.bones[b];
    StoreBoneRecord(out.data() + plan.BonesOffset() + b * kBoneRecordSize, bone.name.data(), bone.name.size(),
                    bone.parent, bone.flags);
  }

  for (size_t i = 0; i < model.meshes.size(); ++i) {
    const Mesh& mesh = model.meshes[i];
    const MeshPlacement& place = plan.Mesh(i);
    uint8_t* at = out.data() + place.vertices;
    // A vertex is its influence count followed by its influences. With firstInfluence {0, 1, 3,
    // 4}, vertex 1 takes 4 + 2 * 32 = 68 bytes.
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
      const uint32_t first = mesh.firstInfluence[v];
      const uint32_t end = mesh.firstInfluence[v + 1];
      om::bytes::StoreU32BE(at, end - first);
      at += kInfluenceCountSize;
      for (uint32_t j = first; j < end; ++j, at += kInfluenceSize) StoreInfluence(at, mesh.influences[j]);
    }
    for (size_t k = 0; k < mesh.textureCoordinates.size(); ++k)
      om::bytes::StoreF32BE(out.data() + place.textureCoordinates + 4 * k, mesh.textureCoordinates[k]);
    for (size_t k = 0; k < mesh.indices.size(); ++k)
      om::bytes::StoreU32BE(out.data() + place.indices + 4 * k, mesh.indices[k]);
    for (size_t k = 0; k < mesh.groupIds.size(); ++k)
      om::bytes::StoreU32BE(out.data() + place.groupIds + kGroupIdSize * k, mesh.groupIds[k]);

    // Only the shader name comes from mesh.entry. Counts and block offsets come from the plan, so
    // stale values in the model's entry are ignored.
    StoreMeshEntry(out.data() + plan.MeshesOffset() + i * kMeshEntrySize, mesh.entry.shader.data(),
                   mesh.entry.shader.size(), plan.MeshEntryOf(i, mesh.VertexCount(), mesh.TriangleCount()));
  }

  for (size_t f = 0; f < model.frames.size(); ++f) {
    const Frame& frame = model.frames[f];
    // The loop runs over frame.poses.size(), not the bone count, so a frame with the wrong number
    // of poses overruns or underfills its planned block.
    for (size_t b = 0; b < frame.poses.size(); ++b)
      StoreBonePose(out.data() + plan.PosesOffset(f) + b * kBonePoseSize, frame.poses[b].m);
    // The pose offset stored in the entry is the plan's, and the name and bounds come from the
    // model.
    StoreFrameEntry(out.data() + plan.FramesOffset() + f * kFrameEntrySize, frame.entry.name.data(),
                    frame.entry.name.size(), frame.entry.bounds, static_cast<uint32_t>(plan.PosesOffset(f)));
  }
  return out;
}

}  // namespace om::dpm
