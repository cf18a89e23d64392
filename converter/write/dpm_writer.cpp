/*
 * Writes a DPM file in one forward pass at the offsets the layout plan gives: header bytes, bone
 * records, each mesh's blocks, then each frame's bone poses as they are sampled, then the frame
 * and mesh tables. Table entries are filled in memory while their blocks are written and copied
 * out at the end, because the tables come after the blocks they point to. Once every count and
 * offset is known, the header is stored again and rewritten at offset 0.
 */
#include "dpm_writer.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "dpm_format.h"
#include "dpm_output.h"
#include "frame_pass.h"
#include "frame_sampler.h"

namespace ORVA {

namespace {

namespace dpm = om::dpm;

// Fixed-size byte images of a table entry, so that a whole table can go to the output in one Bytes
// call.
struct FrameEntry {
  uint8_t bytes[dpm::kFrameEntrySize];
};

struct MeshEntry {
  uint8_t bytes[dpm::kMeshEntrySize];
};

void WriteBones(DpmOutput& out, const Skeleton& skeleton) {
  for (uint32_t i = 0; i < skeleton.BoneCount(); ++i) {
    const OXP::orlString& name = skeleton.BoneName(i);
    // One record per bone in skeleton order, so a bone's index in the file is its skeleton index.
    dpm::StoreBoneRecord(out.Reserve(dpm::kBoneRecordSize), name.Text(), name.Length(), skeleton.BoneParent(i), 0);
  }
}

// Each vertex: its influence count, then per weight of its blend the vertex
// position and normal in the bone's bind space, scaled by the weight.
void WriteVertices(DpmOutput& out, const Mesh& mesh, const MeshGroup& group, const Skeleton& skeleton,
                   const ovSKNAssembledModel& link) {
  const Matrix34 identity = IdentityMatrix();
  // Normals are used only when there is one per vertex; otherwise zero normals keep the block at
  // the size the plan counted.
  const bool haveNormals = mesh.normals.Count() == mesh.VertexCount();
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    // The blend names a run of count weight records starting at first in group.weights, the same
    // counts DpmLayoutCounts summed for the plan.
    const uint32_t blend = mesh.blendIndices[v];
    const uint32_t count = group.blendWeightCount[blend];
    const uint32_t first = group.blendFirstWeight[blend];
    out.U32(count);
    const Vector4 position = group.points[mesh.pointIndices[v]];
    const Vector4 normal = haveNormals ? mesh.normals[v] : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t j = 0; j < count; ++j) {
      const WeightRecord& record = group.weights[first + j];
      const int32_t bone = link.BoneOfBinding(record.binding);
      const bool linked = bone >= 0 && static_cast<uint32_t>(bone) < skeleton.BoneCount();
      // A binding with no bone in range falls back to the identity matrix.
      const Matrix34& inverseBind = linked ? skeleton.InverseBindMatrix(bone) : identity;
      const Vector4 o = TransformVector(inverseBind, position);
      const Vector4 m = TransformVector(inverseBind, normal);
      // Origin and normal are premultiplied by the weight: weight 0.25 on bind-space origin (4, 0,
      // 8) stores (1, 0, 2).
      const float w = record.weight;
      dpm::Influence influence;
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
  // Only the first texture layer is written; a mesh without layers gets an empty texture name.
  const TextureLayer* layer = mesh.LayerCount() ? &mesh.layers[0] : nullptr;
  // The entry is only stored here; WriteDpmModel copies the whole mesh table out after the frames.
  const dpm::MeshEntry fields = plan.MeshEntryOf(index, mesh.VertexCount(), mesh.TriangleCount());
  if (layer)
    dpm::StoreMeshEntry(entry.bytes, layer->name.Text(), layer->name.Length(), fields);
  else
    dpm::StoreMeshEntry(entry.bytes, "", 0, fields);

  assert(out.Position() == fields.verticesOffset);
  WriteVertices(out, mesh, group, skeleton, link);

  assert(out.Position() == fields.textureCoordinatesOffset);
  // Zero coordinates are written when the layer is missing or its count differs, keeping eight
  // bytes per vertex.
  const bool haveCoordinates = layer && layer->textureCoordinates.Count() == mesh.VertexCount();
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    const TextureCoordinate uv = haveCoordinates ? layer->textureCoordinates[v] : TextureCoordinate{0.0f, 0.0f};
    out.F32(uv.u);
    out.F32(uv.v);
  }

  assert(out.Position() == fields.indicesOffset);
  for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) {
    const Triangle& triangle = mesh.triangles[t];
    // Triangle (10, 11, 12) is stored as (11, 10, 12).
    out.U32(triangle.corner[1]);  // b, a, c: reverses the winding
    out.U32(triangle.corner[0]);
    out.U32(triangle.corner[2]);
  }
  assert(out.Position() == fields.groupIdsOffset);
  // One zero word per triangle fills the group-id block the plan sized.
  for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) out.U32(0);
}

// A frame's (or the model's) bounds as the DPM file stores them.
dpm::Bounds ToDpmBounds(const FrameBounds& sampled) {
  dpm::Bounds bounds;
  for (int axis = 0; axis < 3; ++axis) {
    bounds.mins[axis] = sampled.mins[axis];
    bounds.maxs[axis] = sampled.maxs[axis];
  }
  bounds.yawRadius = sampled.yawRadius;
  bounds.allRadius = sampled.allRadius;
  return bounds;
}

// Writes each frame's bone pose block as it arrives (in frame order), fills
// its frame table entry and widens the model's bounds.
class FrameWriter : public FrameConsumer {
 public:
  FrameWriter(DpmOutput& out, const dpm::LayoutPlan& plan, const SequenceSet& sequences,
              const FrameNumbering& numbering, FrameEntry* table, uint32_t boneCount)
      : out_(out), plan_(plan), sequences_(sequences), numbering_(numbering), table_(table), boneCount_(boneCount) {}

  // Frames must arrive in index order: the assert checks the output sits exactly at this frame's
  // pose block.
  void Frame(uint32_t index, const FrameBounds& sampled, const Matrix34* local) override {
    const uint64_t posesOffset = plan_.PosesOffset(index);
    assert(out_.Position() == posesOffset);
    for (uint32_t b = 0; b < boneCount_; ++b) dpm::StoreBonePose(out_.Reserve(dpm::kBonePoseSize), local[b].m);
    MergeFrameBounds(model_, sampled);
    // The reference points into name_, which the next NameOf call overwrites, so it is stored
    // before returning.
    const std::string& name = NameOf(index);
    dpm::StoreFrameEntry(table_[index].bytes, name.data(), name.size(), ToDpmBounds(sampled),
                         static_cast<uint32_t>(posesOffset));
  }

  dpm::Bounds ModelBounds() const { return ToDpmBounds(model_); }

 private:
  // The reference frame's name, then <animation>_<k> for frame k of each
  // animation. The name is built in one string that keeps its room.
  const std::string& NameOf(uint32_t index) {
    name_.clear();
    // The reference frame gets the format's fixed name with no suffix.
    if (index == FrameNumbering::kReferenceFrame) {
      name_ += dpm::kReferenceFrameName;
      return name_;
    }
    const FrameNumbering::Place place = numbering_.Locate(index);
    const OXP::orlString& animationName = sequences_.Binding(place.animation).animation->name;
    name_.append(animationName.Text(), animationName.Length());
    name_ += '_';
    char digits[16];
    // Frame 3 of an animation named walk gives walk_3; 16 bytes hold any 64-bit decimal.
    const int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(place.frame));
    name_.append(digits, static_cast<size_t>(length));
    return name_;
  }

  DpmOutput& out_;
  const dpm::LayoutPlan& plan_;
  const SequenceSet& sequences_;
  const FrameNumbering& numbering_;
  FrameEntry* table_;
  uint32_t boneCount_;
  FrameBounds model_ = EmptyModelBounds();
  std::string name_;
};

}  // namespace

bool WriteDpmModel(const Skeleton& skeleton, const MeshGroup& group, const ovSKNAssembledModel& link,
                   const SequenceSet& sequences, const FrameNumbering& numbering, DpmSink* output,
                   unsigned threads) {
  // Both tables are sized once: every animation's frames are known up front.
  const uint64_t frameTotal = numbering.Total();
  // The check keeps the 32-bit cast below lossless; an oversize total throws instead of
  // truncating.
  if (frameTotal > OXP::orlVector<FrameEntry>::MaxCount()) throw OXP::orlVectorOversizeException();
  OXP::orlVector<FrameEntry> frameTable;
  frameTable.Allocate(static_cast<uint32_t>(frameTotal));
  OXP::orlVector<MeshEntry> meshTable;
  meshTable.Allocate(group.MeshCount());
  const dpm::LayoutPlan plan(DpmLayoutCounts(skeleton, group, frameTotal));
  const FrameTables tables(skeleton, group, link);

  DpmOutput out(output);
  // The header is written as zeros after the id and type, and again at the end.
  dpm::Header header;
  // A default Header stored into zeroed bytes takes up the header's space, so the bones start at
  // the plan's offset.
  uint8_t headerBytes[dpm::kHeaderSize] = {};
  dpm::StoreHeader(headerBytes, header);
  out.Bytes(headerBytes, dpm::kHeaderSize);

  assert(out.Position() == plan.BonesOffset());
  WriteBones(out, skeleton);
  for (uint32_t i = 0; i < group.MeshCount(); ++i)
    WriteMesh(out, group.GetMesh(i), group, skeleton, link, plan, i, meshTable[i]);

  FrameWriter frames(out, plan, sequences, numbering, frameTable.Data(), skeleton.BoneCount());
  // Pose blocks are written from inside this call as FrameWriter receives each frame.
  SampleFrames(tables, sequences, numbering, ThreadsWorthStarting(tables, frameTotal, threads), frames);

  assert(out.Position() == plan.FramesOffset());
  if (frameTable.Count())
    out.Bytes(frameTable.Data(), static_cast<uint64_t>(frameTable.Count()) * dpm::kFrameEntrySize);
  assert(out.Position() == plan.MeshesOffset());
  if (meshTable.Count()) out.Bytes(meshTable.Data(), static_cast<uint64_t>(meshTable.Count()) * dpm::kMeshEntrySize);
  assert(out.Position() == plan.FileSize());

  // The header is filled only now because the model bounds are complete only after every frame.
  header.fileSize = static_cast<uint32_t>(plan.FileSize());
  header.bounds = frames.ModelBounds();
  header.boneCount = skeleton.BoneCount();
  header.meshCount = group.MeshCount();
  header.frameCount = frameTable.Count();
  header.bonesOffset = static_cast<uint32_t>(plan.BonesOffset());
  header.meshesOffset = static_cast<uint32_t>(plan.MeshesOffset());
  header.framesOffset = static_cast<uint32_t>(plan.FramesOffset());
  dpm::StoreHeader(headerBytes, header);
  // RewriteStart first flushes the buffered tables, so they are out before the seek.
  out.RewriteStart(headerBytes, dpm::kHeaderSize);
  // The buffer is already empty here; Finish reports any failure from the whole pass.
  return out.Finish();
}

}  // namespace ORVA
