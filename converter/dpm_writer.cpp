#include "dpm_writer.h"

#include <cstring>

#include "dpm_bytes.h"
#include "dpm_layout.h"
#include "dpm_output.h"
#include "frame_sampler.h"

namespace ORVA {

namespace {

struct FrameEntry {
  uint8_t bytes[kDpmFrameEntrySize];
};

struct MeshEntry {
  uint8_t bytes[kDpmMeshEntrySize];
};

std::string ToStdString(const OXP::orlString& text) { return std::string(text.Text(), text.Length()); }

void WriteBones(DpmOutput& out, const Skeleton& skeleton) {
  for (uint32_t i = 0; i < skeleton.BoneCount(); ++i) {
    uint8_t* record = out.Reserve(kDpmBoneRecordSize);
    const OXP::orlString& name = skeleton.BoneName(i);
    PutNameField(record, name.Text(), name.Length());
    PutU32BE(record + 32, static_cast<uint32_t>(skeleton.BoneParent(i)));
    PutU32BE(record + 36, 0);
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
    const uint32_t count = group.blendWeightCount[blend];
    const uint32_t first = group.blendFirstWeight[blend];
    out.U32(count);
    const Vector4 position = group.points[mesh.pointIndices[v]];
    const Vector4 normal = haveNormals ? mesh.normals[v] : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t j = 0; j < count; ++j) {
      const WeightRecord& record = group.weights[first + j];
      const int32_t bone = link.BoneOfBinding(record.binding);
      const bool linked = bone >= 0 && static_cast<uint32_t>(bone) < skeleton.BoneCount();
      const Matrix34& inverseBind = linked ? skeleton.InverseBindMatrix(bone) : identity;
      const Vector4 o = TransformVector(inverseBind, position);
      const Vector4 m = TransformVector(inverseBind, normal);
      const float w = record.weight;
      uint8_t* influence = out.Reserve(kDpmInfluenceSize);
      PutF32BE(influence + 0, o.x * w);
      PutF32BE(influence + 4, o.y * w);
      PutF32BE(influence + 8, o.z * w);
      PutF32BE(influence + 12, w);
      PutF32BE(influence + 16, m.x * w);
      PutF32BE(influence + 20, m.y * w);
      PutF32BE(influence + 24, m.z * w);
      PutU32BE(influence + 28, static_cast<uint32_t>(bone));
    }
  }
}

void WriteMesh(DpmOutput& out, const Mesh& mesh, const MeshGroup& group, const Skeleton& skeleton,
               const ovSKNAssembledModel& link, MeshEntry& entry) {
  const TextureLayer* layer = mesh.LayerCount() ? &mesh.layers[0] : nullptr;
  if (layer)
    PutNameField(entry.bytes, layer->name.Text(), layer->name.Length());
  else
    PutNameField(entry.bytes, "", 0);
  PutU32BE(entry.bytes + kDpmMeshVerticesOffset, static_cast<uint32_t>(out.Position()));
  PutU32BE(entry.bytes + kDpmMeshVertexCountOffset, mesh.VertexCount());
  WriteVertices(out, mesh, group, skeleton, link);

  PutU32BE(entry.bytes + kDpmMeshTextureCoordinatesOffset, static_cast<uint32_t>(out.Position()));
  const bool haveCoordinates = layer && layer->textureCoordinates.Count() == mesh.VertexCount();
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    const TextureCoordinate uv = haveCoordinates ? layer->textureCoordinates[v] : TextureCoordinate{0.0f, 0.0f};
    out.F32(uv.u);
    out.F32(uv.v);
  }

  PutU32BE(entry.bytes + kDpmMeshTriangleCountOffset, mesh.TriangleCount());
  PutU32BE(entry.bytes + kDpmMeshIndicesOffset, static_cast<uint32_t>(out.Position()));
  for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) {
    const Triangle& triangle = mesh.triangles[t];
    out.U32(triangle.corner[1]);  // b, a, c: reverses the winding
    out.U32(triangle.corner[0]);
    out.U32(triangle.corner[2]);
  }
  PutU32BE(entry.bytes + kDpmMeshGroupIdsOffset, static_cast<uint32_t>(out.Position()));
  for (uint32_t t = 0; t < mesh.TriangleCount(); ++t) out.U32(0);
}

class FrameWriter {
 public:
  FrameWriter(DpmOutput& out, FrameSampler& sampler, uint32_t boneCount)
      : out_(out), sampler_(sampler), boneCount_(boneCount) {}

  // Samples the pose, writes its bone pose block and fills the entry.
  void Write(FrameEntry& entry, const std::string& name, const PoseRequest* request, float time) {
    const FrameBounds bounds = sampler_.Sample(request, time);
    PutNameField(entry.bytes, name.data(), name.size());
    PutU32BE(entry.bytes + kDpmFramePosesOffset, static_cast<uint32_t>(out_.Position()));
    const Matrix34* local = sampler_.LocalMatrices();
    for (uint32_t b = 0; b < boneCount_; ++b) {
      uint8_t* pose = out_.Reserve(kDpmBonePoseSize);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) PutF32BE(pose + 16 * row + 4 * col, local[b].m[row][col]);
    }
    for (int axis = 0; axis < 3; ++axis) {
      PutF32BE(entry.bytes + kDpmFrameMinsOffset + 4 * axis, bounds.mins[axis]);
      PutF32BE(entry.bytes + kDpmFrameMaxsOffset + 4 * axis, bounds.maxs[axis]);
      if (model_.mins[axis] > bounds.mins[axis]) model_.mins[axis] = bounds.mins[axis];
      if (model_.maxs[axis] < bounds.maxs[axis]) model_.maxs[axis] = bounds.maxs[axis];
    }
    PutF32BE(entry.bytes + kDpmFrameYawRadiusOffset, bounds.yawRadius);
    PutF32BE(entry.bytes + kDpmFrameAllRadiusOffset, bounds.allRadius);
    if (model_.yawRadius < bounds.yawRadius) model_.yawRadius = bounds.yawRadius;
    if (model_.allRadius < bounds.allRadius) model_.allRadius = bounds.allRadius;
  }

  const FrameBounds& ModelBounds() const { return model_; }

 private:
  DpmOutput& out_;
  FrameSampler& sampler_;
  uint32_t boneCount_;
  FrameBounds model_{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}, 0.0f, 0.0f};
};

// The animation frames, numbered after the reference frame.
void WriteAnimationFrames(FrameWriter& frames, FrameEntry* table, const SequenceSet& sequences) {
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
      const float time = static_cast<float>(static_cast<double>(k) / animation.FrameRate());
      frames.Write(table[start + k], name + "_" + std::to_string(k), &request, time);
    }
    next = start + frameCount;
  }
}

void FillHeader(uint8_t* header, const FrameBounds& model, uint64_t fileSize, uint32_t boneCount, uint32_t meshCount,
                uint32_t frameCount, uint64_t meshesOffset, uint64_t framesOffset) {
  PutU32BE(header + kDpmHeaderFileSizeOffset, static_cast<uint32_t>(fileSize));
  for (int axis = 0; axis < 3; ++axis) {
    PutF32BE(header + kDpmHeaderMinsOffset + 4 * axis, model.mins[axis]);
    PutF32BE(header + kDpmHeaderMaxsOffset + 4 * axis, model.maxs[axis]);
  }
  PutF32BE(header + kDpmHeaderYawRadiusOffset, model.yawRadius);
  PutF32BE(header + kDpmHeaderAllRadiusOffset, model.allRadius);
  PutU32BE(header + kDpmHeaderBoneCountOffset, boneCount);
  PutU32BE(header + kDpmHeaderMeshCountOffset, meshCount);
  PutU32BE(header + kDpmHeaderFrameCountOffset, frameCount);
  PutU32BE(header + kDpmHeaderBonesOffset, kDpmHeaderSize);
  PutU32BE(header + kDpmHeaderMeshesOffset, static_cast<uint32_t>(meshesOffset));
  PutU32BE(header + kDpmHeaderFramesOffset, static_cast<uint32_t>(framesOffset));
}

}  // namespace

bool WriteDpmModel(const Skeleton& skeleton, const MeshGroup& group, const AnimationPack& pack,
                   const ovSKNAssembledModel& link, const SequenceSet& sequences, OXP::orlFileStream* output) {
  (void)pack;
  // Both tables are sized once: every animation's frames are known up front.
  uint64_t frameTotal = 1;
  for (uint32_t a = 0; a < sequences.Count(); ++a) frameTotal += sequences.Binding(a).animation->FrameCount();
  if (frameTotal > OXP::orlVector<FrameEntry>::MaxCount()) throw OXP::orlVectorOversizeException();
  OXP::orlVector<FrameEntry> frameTable;
  frameTable.Allocate(static_cast<uint32_t>(frameTotal));
  OXP::orlVector<MeshEntry> meshTable;
  meshTable.Allocate(group.MeshCount());
  FrameSampler sampler(skeleton, group, link);

  DpmOutput out(output);
  uint8_t header[kDpmHeaderSize] = {};
  std::memcpy(header, kDpmId, sizeof kDpmId);
  PutU32BE(header + kDpmHeaderTypeOffset, kDpmType);
  out.Bytes(header, kDpmHeaderSize);

  WriteBones(out, skeleton);
  for (uint32_t i = 0; i < group.MeshCount(); ++i)
    WriteMesh(out, group.GetMesh(i), group, skeleton, link, meshTable[i]);

  FrameWriter frames(out, sampler, skeleton.BoneCount());
  PoseRequest bindPose;
  bindPose.kind = kPoseBind;
  frames.Write(frameTable[0], kDpmReferenceFrameName, &bindPose, 0.0f);
  WriteAnimationFrames(frames, frameTable.Data(), sequences);

  const uint64_t framesOffset = out.Position();
  if (frameTable.Count()) out.Bytes(frameTable.Data(), static_cast<uint64_t>(frameTable.Count()) * kDpmFrameEntrySize);
  const uint64_t meshesOffset = out.Position();
  if (meshTable.Count()) out.Bytes(meshTable.Data(), static_cast<uint64_t>(meshTable.Count()) * kDpmMeshEntrySize);

  FillHeader(header, frames.ModelBounds(), out.Position(), skeleton.BoneCount(), group.MeshCount(),
             frameTable.Count(), meshesOffset, framesOffset);
  out.RewriteStart(header, kDpmHeaderSize);
  return out.Finish();
}

}  // namespace ORVA
