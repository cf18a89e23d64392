/*
 * Writes a DPM model file front to back in one pass, checking each block's start against a layout
 * plan that is built from the counts before any byte is written. The header goes out first as a
 * placeholder, then the bone records, each mesh's vertex, texture-coordinate, index and group-id
 * blocks, and the bone poses of every frame. The frame and mesh tables are filled in memory
 * alongside, because their entries hold offsets and bounds only known once the blocks are written.
 * They are appended last, and the real header then overwrites the placeholder. FrameWriter samples
 * each frame through FrameSampler and gathers the model bounds over all frames: frame 0 is the
 * bind pose and the animation frames follow from 1.
 */
#include "dpm_writer.h"

#include <cassert>

#include "dpm_format.h"
#include "dpm_output.h"
#include "frame_sampler.h"

namespace ORVA {

namespace {

namespace dpm = om::dpm;

// Raw entry bytes are kept in memory until every pose block is out, because the frame table
// follows the poses in the file.
struct FrameEntry {
  uint8_t bytes[dpm::kFrameEntrySize];
};

struct MeshEntry {
  uint8_t bytes[dpm::kMeshEntrySize];
};

std::string ToStdString(const OXP::orlString& text) { return std::string(text.Text(), text.Length()); }

void WriteBones(DpmOutput& out, const Skeleton& skeleton) {
  for (uint32_t i = 0; i < skeleton.BoneCount(); ++i) {
    const OXP::orlString& name = skeleton.BoneName(i);
    dpm::StoreBoneRecord(out.Reserve(dpm::kBoneRecordSize), name.Text(), name.Length(), skeleton.BoneParent(i), 0);
  }
}

// Each vertex: its influence count, then per weight of its blend the vertex
// position and normal in the bone's bind space, scaled by the weight.
void WriteVertices(DpmOutput& out, const Mesh& mesh, const MeshGroup& group, const Skeleton& skeleton,
                   const ovSKNAssembledModel& link) {
  const Matrix34 identity = IdentityMatrix();
  const bool haveNormals = mesh.normals.Count() == mesh.VertexCount();
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    const uint32_t blend = mesh.blendIndices[v];
    // The blend gives how many weights this vertex has and where they start in group.weights. The
    // count goes out first, as a 4-byte field ahead of the influences.
    const uint32_t count = group.blendWeightCount[blend];
    const uint32_t first = group.blendFirstWeight[blend];
    out.U32(count);
    const Vector4 position = group.points[mesh.pointIndices[v]];
    // A mesh whose normal count differs from its vertex count gets a zero normal, so every scaled
    // normal it writes is zero.
    const Vector4 normal = haveNormals ? mesh.normals[v] : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t j = 0; j < count; ++j) {
      const WeightRecord& record = group.weights[first + j];
      const int32_t bone = link.BoneOfBinding(record.binding);
      const bool linked = bone >= 0 && static_cast<uint32_t>(bone) < skeleton.BoneCount();
      // An unlinked or out-of-range bone falls back to the identity, so the position is only
      // scaled by the weight.
      const Matrix34& inverseBind = linked ? skeleton.InverseBindMatrix(bone) : identity;
      const Vector4 o = TransformVector(inverseBind, position);
      const Vector4 m = TransformVector(inverseBind, normal);
      const float w = record.weight;
      dpm::Influence influence;
      // Example: weight 0.25 and a bind-space x of 4 give an origin x of 1.0.
      influence.origin[0] = o.x * w;
      influence.origin[1] = o.y * w;
      influence.origin[2] = o.z * w;
      influence.weight = w;
      influence.normal[0] = m.x * w;
      influence.normal[1] = m.y * w;
      influence.normal[2] = m.z * w;
      influence.bone = static_cast<uint32_t>(bone);
      dpm::StoreInfluence(out.Reserve(dpm::kInfluenceSize), influence);
    }
  }
}

// Writes the mesh's four blocks at the places the plan gives and fills its
// mesh table entry.
void WriteMesh(DpmOutput& out, const Mesh& mesh, const MeshGroup& group, const Skeleton& skeleton,
               const ovSKNAssembledModel& link, const dpm::LayoutPlan& plan, uint32_t index, MeshEntry& entry) {
  // Only the first layer is used: it supplies the mesh name and the texture coordinates. With no
  // layer, the name is empty and every coordinate is (0, 0).
  const TextureLayer* layer = mesh.LayerCount() ? &mesh.layers[0] : nullptr;
  // The entry's block offsets come from the plan for this index and these counts, which is what
  // the asserts below check the write position against.
  const dpm::MeshEntry fields = plan.MeshEntryOf(index, mesh.VertexCount(), mesh.TriangleCount());
  if (layer)
    dpm::StoreMeshEntry(entry.bytes, layer->name.Text(), layer->name.Length(), fields);
  else
    dpm::StoreMeshEntry(entry.bytes, "", 0, fields);

  assert(out.Position() == fields.verticesOffset);
  WriteVertices(out, mesh, group, skeleton, link);

  assert(out.Position() == fields.textureCoordinatesOffset);
  // Coordinates are used only when there is exactly one per vertex. Otherwise (0, 0) is written
  // for each vertex, so the block keeps its planned size.
  const bool haveCoordinates = layer && layer->textureCoordinates.Count() == mesh.VertexCount();
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    const TextureCoordinate uv = haveCoordinates ? layer->textureCoordinates[v] : TextureCoordinate{0.0f, 0.0f};
    out.F32(uv.u);
    out.F32(uv.v);
  }

  assert(out.Position() == fields.indicesOffset);
  for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) {
    const Triangle& triangle = mesh.triangles[t];
    // Example: corners (0, 1, 2) are written as 1, 0, 2.
    out.U32(triangle.corner[1]);  // b, a, c: reverses the winding
    out.U32(triangle.corner[0]);
    out.U32(triangle.corner[2]);
  }
  assert(out.Position() == fields.groupIdsOffset);
  // Every triangle gets group id 0, one 32-bit value per triangle.
  for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) out.U32(0);
}

// One writer serves the reference frame and all animation frames, so model_ gathers the bounds of
// every frame written through it.
class FrameWriter {
 public:
  FrameWriter(DpmOutput& out, FrameSampler& sampler, const dpm::LayoutPlan& plan, uint32_t boneCount)
      : out_(out), sampler_(sampler), plan_(plan), boneCount_(boneCount) {}

  // Samples the pose of frame `index`, writes its bone pose block and fills its entry.
  void Write(uint32_t index, FrameEntry& entry, const std::string& name, const PoseRequest* request, float time) {
    // Sampling must come first: LocalMatrices reads the pose that this call has just filled.
    const FrameBounds sampled = sampler_.Sample(request, time);
    const uint64_t posesOffset = plan_.PosesOffset(index);
    assert(out_.Position() == posesOffset);
    const Matrix34* local = sampler_.LocalMatrices();
    for (uint32_t b = 0; b < boneCount_; ++b) dpm::StoreBonePose(out_.Reserve(dpm::kBonePoseSize), local[b].m);
    dpm::Bounds bounds;
    for (int axis = 0; axis < 3; ++axis) {
      bounds.mins[axis] = sampled.mins[axis];
      bounds.maxs[axis] = sampled.maxs[axis];
      if (model_.mins[axis] > sampled.mins[axis]) model_.mins[axis] = sampled.mins[axis];
      if (model_.maxs[axis] < sampled.maxs[axis]) model_.maxs[axis] = sampled.maxs[axis];
    }
    bounds.yawRadius = sampled.yawRadius;
    bounds.allRadius = sampled.allRadius;
    if (model_.yawRadius < sampled.yawRadius) model_.yawRadius = sampled.yawRadius;
    if (model_.allRadius < sampled.allRadius) model_.allRadius = sampled.allRadius;
    dpm::StoreFrameEntry(entry.bytes, name.data(), name.size(), bounds, static_cast<uint32_t>(posesOffset));
  }

  dpm::Bounds ModelBounds() const {
    dpm::Bounds bounds;
    for (int axis = 0; axis < 3; ++axis) {
      bounds.mins[axis] = model_.mins[axis];
      bounds.maxs[axis] = model_.maxs[axis];
    }
    bounds.yawRadius = model_.yawRadius;
    bounds.allRadius = model_.allRadius;
    return bounds;
  }

 private:
  DpmOutput& out_;
  FrameSampler& sampler_;
  const dpm::LayoutPlan& plan_;
  uint32_t boneCount_;
  // Mins start at 1e10 and maxs at -1e10, so the first frame's values replace them; the radii
  // start at 0.
  FrameBounds model_{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}, 0.0f, 0.0f};
};

// The animation frames, numbered after the reference frame.
void WriteAnimationFrames(FrameWriter& frames, FrameEntry* table, const SequenceSet& sequences) {
  // Index 0 is taken by the reference frame, so animation frames are numbered from 1 in sequence
  // order.
  uint64_t next = 1;
  for (uint32_t a = 0; a < sequences.Count(); ++a) {
    const SequenceBinding& binding = sequences.Binding(a);
    const ovFrameSequence& animation = *binding.animation;
    const std::string name = ToStdString(animation.name);
    const uint64_t start = next;
    const uint32_t frameCount = animation.FrameCount();
    PoseRequest request;
    request.kind = kPoseAnimation;
    request.scale = 1.0f;
    request.startTime = 0.0f;
    request.loop = 0;
    request.binding = &binding;
    for (uint32_t k = 0; k < frameCount; ++k) {
      // The time is k divided by the rate, computed in double. Example: frame 3 at a rate of 30
      // gives 0.1.
      const float time = static_cast<float>(static_cast<double>(k) / animation.FrameRate());
      const uint32_t index = static_cast<uint32_t>(start + k);
      // Indices stay below the table size because the caller sized the table from the same
      // sequences' frame counts plus one.
      frames.Write(index, table[index], name + "_" + std::to_string(k), &request, time);
    }
    next = start + frameCount;
  }
}

}  // namespace

bool WriteDpmModel(const Skeleton& skeleton, const MeshGroup& group, const AnimationPack& pack,
                   const ovSKNAssembledModel& link, const SequenceSet& sequences, OXP::orlFileStream* output) {
  (void)pack;
  // Both tables are sized once: every animation's frames are known up front.
  uint64_t frameTotal = 1;
  for (uint32_t a = 0; a < sequences.Count(); ++a) frameTotal += sequences.Binding(a).animation->FrameCount();
  // The total includes the reference frame and is checked before the 32-bit narrowing below.
  if (frameTotal > OXP::orlVector<FrameEntry>::MaxCount()) throw OXP::orlVectorOversizeException();
  OXP::orlVector<FrameEntry> frameTable;
  frameTable.Allocate(static_cast<uint32_t>(frameTotal));
  OXP::orlVector<MeshEntry> meshTable;
  meshTable.Allocate(group.MeshCount());
  // The plan fixes every block offset and the file size from these counts alone.
  const dpm::LayoutPlan plan(DpmLayoutCounts(skeleton, group, frameTotal));
  FrameSampler sampler(skeleton, group, link);

  DpmOutput out(output);
  // The header is written as zeros after the id and type, and again at the end.
  dpm::Header header;
  // Zero-filled, so the placeholder's unset bytes are defined.
  uint8_t headerBytes[dpm::kHeaderSize] = {};
  dpm::StoreHeader(headerBytes, header);
  out.Bytes(headerBytes, dpm::kHeaderSize);

  assert(out.Position() == plan.BonesOffset());
  WriteBones(out, skeleton);
  for (uint32_t i = 0; i < group.MeshCount(); ++i)
    WriteMesh(out, group.GetMesh(i), group, skeleton, link, plan, i, meshTable[i]);

  FrameWriter frames(out, sampler, plan, skeleton.BoneCount());
  PoseRequest bindPose;
  bindPose.kind = kPoseBind;
  // The reference frame must be written before the animation frames, since each pose block must
  // start exactly at PosesOffset of its index.
  frames.Write(0, frameTable[0], dpm::kReferenceFrameName, &bindPose, 0.0f);
  WriteAnimationFrames(frames, frameTable.Data(), sequences);

  // Both tables come after every pose block, frame table first, as the plan lays them out.
  assert(out.Position() == plan.FramesOffset());
  if (frameTable.Count())
    out.Bytes(frameTable.Data(), static_cast<uint64_t>(frameTable.Count()) * dpm::kFrameEntrySize);
  assert(out.Position() == plan.MeshesOffset());
  if (meshTable.Count()) out.Bytes(meshTable.Data(), static_cast<uint64_t>(meshTable.Count()) * dpm::kMeshEntrySize);
  assert(out.Position() == plan.FileSize());

  // The header is filled only now, since the model bounds need every frame. Sizes and offsets are
  // stored as 32-bit fields.
  header.fileSize = static_cast<uint32_t>(plan.FileSize());
  header.bounds = frames.ModelBounds();
  header.boneCount = skeleton.BoneCount();
  header.meshCount = group.MeshCount();
  header.frameCount = frameTable.Count();
  header.bonesOffset = static_cast<uint32_t>(plan.BonesOffset());
  header.meshesOffset = static_cast<uint32_t>(plan.MeshesOffset());
  header.framesOffset = static_cast<uint32_t>(plan.FramesOffset());
  dpm::StoreHeader(headerBytes, header);
  // The final header replaces the placeholder at the file's start; the result of Finish is the
  // function's result.
  out.RewriteStart(headerBytes, dpm::kHeaderSize);
  return out.Finish();
}

}  // namespace ORVA
