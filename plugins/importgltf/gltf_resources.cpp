/*
 * Writes a finished GltfModel into the project through HostServices: a skeleton resource, a 3D
 * points resource with a skeletal deform child, a triangle mesh per ModelMesh with texture,
 * coordinates and optional normals children, and a frame animation per ModelAnimation. Each
 * payload is gathered by a WholeDataWriter into one LargeScratch that WriteGltfModel shares among
 * all objects. A writer therefore has to finish before the next one starts, or the next would
 * overwrite its unsent bytes. Count hints go to AddHint before the data they describe.
 */
#include "gltf_resources.h"

#include <cmath>
#include <exception>
#include <vector>

#include "byte_order.h"
#include "gltf_large_memory.h"
#include "om_schema.h"

namespace {

// Gathers one object's data whole, big-endian as the host's one-value
// services store it, and hands it to the host in one WriteBytes at the end
// of the scope: the host then sizes the object's buffer once instead of
// growing it, and copying it, block after block. String references are the
// interned entry's index + 1, as WriteOptionalStringRef stores them. The
// scratch buffer is shared by all objects, so it is taken fresh only once.
class WholeDataWriter {
 public:
  // Reserves with keep 0 because nothing from an earlier object has to survive. expected is only a
  // first size; Int32 still grows the buffer when expected proves short.
  WholeDataWriter(HostServices* host, DataBuffer* data, LargeScratch* scratch, size_t expected)
      : host_(host), data_(data), scratch_(scratch), exceptionsAtStart_(std::uncaught_exceptions()) {
    scratch_->Reserve(expected, 0);
  }
  // Not while an exception unwinds the writer (a harness's exit handler
  // throws): the import is abandoned then, and a second throw from the host
  // would end the process.
  ~WholeDataWriter() noexcept(false) {
    // The count is compared with the one taken at construction, so a writer made while another
    // exception was already active still hands its data over.
    if (std::uncaught_exceptions() != exceptionsAtStart_) return;
    // WriteBytes takes 32-bit counts; the host refuses data past 4 GiB itself.
    constexpr size_t kPiece = size_t{1} << 30;
    // Example: 2.5 GiB gathered goes out as 1 GiB, 1 GiB and 0.5 GiB; nothing gathered writes
    // nothing.
    for (size_t done = 0; done < used_; done += kPiece) {
      const size_t count = used_ - done < kPiece ? used_ - done : kPiece;
      host_->WriteBytes(data_, scratch_->Bytes() + done, static_cast<uint32_t>(count));
    }
  }
  WholeDataWriter(const WholeDataWriter&) = delete;
  WholeDataWriter& operator=(const WholeDataWriter&) = delete;

  void Int32(int32_t value) {
    // Passing used_ as keep preserves the values gathered so far; Reserve grows by at least half
    // again, so repeated appends copy rarely.
    if (used_ + 4 > scratch_->Capacity()) scratch_->Reserve(used_ + 4, used_);
    om::bytes::StoreU32BE(scratch_->Bytes() + used_, static_cast<uint32_t>(value));
    used_ += 4;
  }
  // The float's bit pattern is stored as four big-endian bytes, like any 32-bit integer.
  void Float(float value) { Int32(static_cast<int32_t>(om::bytes::BitsFromFloat(value))); }
  void OptionalStringRef(const StringEntry* entry) {
    Int32(static_cast<int32_t>(entry ? OptionalRefFromIndex(entry->index) : kNoStringRef));
  }

 private:
  HostServices* host_;
  DataBuffer* data_;
  LargeScratch* scratch_;
  int exceptionsAtStart_;
  size_t used_ = 0;
};

// Rebuilds w as sqrt(1 - x^2 - y^2 - z^2), the non-negative w of a unit quaternion; a negative
// remainder gives 0. Example: (0.6, 0, 0) gives 0.8.
float DerivedW(const float* rotation) {
  const double x = rotation[0], y = rotation[1], z = rotation[2];
  const double rest = 1.0 - x * x - y * y - z * z;
  return rest >= 0.0 ? static_cast<float>(std::sqrt(rest)) : 0.0f;
}

void WriteSkeleton(HostServices* host, const GltfModel& model, StringEntry* modelName, LargeScratch* scratch) {
  MediaObject* skeleton = host->CreateResource(host->InternString(kTypeSkeleton));
  skeleton->name = modelName;
  skeleton->owner = modelName;
  host->AddHint(modelName, kTypeSkeleton, kHintBone, static_cast<int32_t>(model.bones.size()));
  WholeDataWriter data(host, &skeleton->data, scratch, 4 + size_t{kBoneRecordSize} * model.bones.size());
  data.Int32(static_cast<int32_t>(model.bones.size()));
  for (const ModelBone& bone : model.bones) {
    // Parents are stored one higher, so a root's -1 becomes 0.
    data.Int32(bone.parent + 1);
    data.OptionalStringRef(host->InternString(bone.name.c_str()));
    for (float value : bone.position) data.Float(value);
    for (float value : bone.rotation) data.Float(value);
  }
}

void WriteDeform(HostServices* host, const GltfModel& model, MediaObject* points, StringEntry* modelName,
                 LargeScratch* scratch) {
  // Bindings: the bones some blend uses, in bone order.
  std::vector<int32_t> binding(model.bones.size(), -1);
  // Marks the bones that some influence uses. The loop below then numbers them in bone order.
  // Example: four bones with influences on bones 3 and 1 give binding {-1, 1, -1, 0}... numbered
  // as {-1, 0, -1, 1}, bindingCount 2.
  for (const ModelInfluence& influence : model.blends.influences) binding[influence.bone] = 0;
  int32_t bindingCount = 0;
  for (int32_t& slot : binding) {
    if (slot == 0) slot = bindingCount++;
  }
  const uint32_t blendCount = model.blends.Count();
  MediaObject* deform = host->CreateChildObject(points, host->InternString(kTypeSkeletalDeform));
  host->AddHint(modelName, kTypeSkeletalDeform, kHintBoneBinding, bindingCount);
  host->AddHint(modelName, kTypeSkeletalDeform, kHintWeightBlend, static_cast<int32_t>(blendCount));
  if (blendCount != 0) {
    host->AddHint(modelName, kTypeSkeletalDeform, kHintWeight, static_cast<int32_t>(model.blends.influences.size()));
  }
  WholeDataWriter data(host, &deform->data, scratch,
                       12 + size_t{kBoneBindingSize} * static_cast<size_t>(bindingCount) + size_t{4} * blendCount +
                           size_t{kWeightPairSize} * model.blends.influences.size() +
                           size_t{kPointBlendSize} * model.pointBlend.size());
  data.OptionalStringRef(modelName);
  data.Int32(bindingCount);
  data.Int32(static_cast<int32_t>(blendCount));
  for (size_t b = 0; b < model.bones.size(); ++b) {
    if (binding[b] >= 0) data.OptionalStringRef(host->InternString(model.bones[b].name.c_str()));
  }
  // Each blend stores its influence count, then a (binding index, weight) pair per influence, so
  // bones without a binding never appear.
  for (uint32_t blend = 0; blend < blendCount; ++blend) {
    const uint32_t first = model.blends.first[blend], end = model.blends.first[blend + 1];
    data.Int32(static_cast<int32_t>(end - first));
    for (uint32_t i = first; i < end; ++i) {
      data.Int32(binding[model.blends.influences[i].bone]);
      data.Float(model.blends.influences[i].weight);
    }
  }
  // Per point, the number of its blend.
  for (uint32_t blend : model.pointBlend) data.Int32(static_cast<int32_t>(blend));
}

void WritePoints(HostServices* host, const GltfModel& model, StringEntry* modelName, LargeScratch* scratch) {
  MediaObject* points = host->CreateResource(host->InternString(kType3DPoints));
  points->name = modelName;
  points->owner = modelName;
  const uint32_t pointCount = static_cast<uint32_t>(model.pointBlend.size());
  host->AddHint(modelName, kType3DPoints, kHintPoint, static_cast<int32_t>(pointCount));
  {
    // The braces end this writer before WriteDeform starts its own on the same scratch, which
    // would otherwise overwrite the point data before it was handed over.
    WholeDataWriter data(host, &points->data, scratch, 4 + size_t{4} * model.points.size());
    data.Int32(static_cast<int32_t>(pointCount));
    for (float coordinate : model.points) data.Float(coordinate);
  }
  WriteDeform(host, model, points, modelName, scratch);
}

void WriteMesh(HostServices* host, const ModelMesh& mesh, StringEntry* modelName, LargeScratch* scratch) {
  MediaObject* triangles = host->CreateResource(host->InternString(kTypeTriangleMesh));
  triangles->owner = modelName;
  const uint32_t vertexCount = static_cast<uint32_t>(mesh.vertexPoints.size());
  // Each triangle has three corners, so the division is exact for a mesh built three corners at a
  // time.
  const uint32_t triangleCount = static_cast<uint32_t>(mesh.corners.size() / 3);
  host->AddHint(modelName, kTypeTriangleMesh, kHintVertex, static_cast<int32_t>(vertexCount));
  host->AddHint(modelName, kTypeTriangleMesh, kHintTriangle, static_cast<int32_t>(triangleCount));
  {
    WholeDataWriter data(host, &triangles->data, scratch,
                         12 + size_t{4} * (mesh.vertexPoints.size() + mesh.corners.size()));
    data.OptionalStringRef(modelName);
    data.Int32(static_cast<int32_t>(vertexCount));
    data.Int32(static_cast<int32_t>(triangleCount));
    for (uint32_t point : mesh.vertexPoints) data.Int32(static_cast<int32_t>(point));
    for (uint32_t corner : mesh.corners) data.Int32(static_cast<int32_t>(corner));
  }
  // The texture name is a single reference, written directly rather than through a
  // WholeDataWriter.
  MediaObject* texture = host->CreateChildObject(triangles, host->InternString(kTypeTexture));
  host->WriteOptionalStringRef(&texture->data, host->InternString(mesh.texture.c_str()));
  MediaObject* coordinates = host->CreateChildObject(texture, host->InternString(kTypeTextureCoordinates));
  {
    WholeDataWriter data(host, &coordinates->data, scratch, size_t{4} * mesh.uv.size());
    for (float value : mesh.uv) data.Float(value);
  }
  // A mesh without file normals gets no Normals child at all.
  if (mesh.normals.empty()) return;
  MediaObject* normals = host->CreateChildObject(triangles, host->InternString(kTypeNormals));
  // A name on a Normals child (not written to the container) tells the
  // normals command that these came from the file and must stay.
  normals->name = normals->type;
  WholeDataWriter data(host, &normals->data, scratch, size_t{4} * mesh.normals.size());
  for (float value : mesh.normals) data.Float(value);
}

void WriteAnimation(HostServices* host, const GltfModel& model, const ModelAnimation& animation,
                    StringEntry* modelName, LargeScratch* scratch) {
  // Animations have no owner, and their hints are given under a null model name.
  MediaObject* resource = host->CreateResource(host->InternString(kTypeFrameAnimation));
  resource->name = host->InternString(animation.name.c_str());
  resource->owner = nullptr;
  const uint32_t boneCount = static_cast<uint32_t>(model.bones.size());
  host->AddHint(nullptr, kTypeFrameAnimation, kHintFrame, static_cast<int32_t>(animation.frameCount));
  host->AddHint(nullptr, kTypeFrameAnimation, kHintBone, static_cast<int32_t>(boneCount));
  // Each track's flags first: they say how many values its frames store.
  std::vector<int32_t> trackFlags(boneCount);
  // The flags are computed before writing so the expected size counts only the per-frame values
  // that will actually be stored.
  size_t size = kAnimationHeaderSize + size_t{kTrackHeaderSize} * boneCount;
  for (uint32_t b = 0; b < boneCount; ++b) {
    trackFlags[b] = GltfTrackFlags(animation.poses.data() + static_cast<size_t>(b) * animation.frameCount,
                                   animation.frameCount);
    for (int c = 0; c < 7; ++c) {
      // A channel whose bit, kTrackPositionXConstant shifted by the channel index, is set stores
      // no per-frame values; every other channel stores one float per frame.
      if (!(trackFlags[b] & (kTrackPositionXConstant << c))) size += size_t{kTrackFloatValueSize} * animation.frameCount;
    }
  }
  WholeDataWriter data(host, &resource->data, scratch, size);
  data.OptionalStringRef(modelName);
  data.Int32(static_cast<int32_t>(animation.frameCount));
  data.Int32(static_cast<int32_t>(boneCount));
  data.Float(animation.rate);
  for (uint32_t b = 0; b < boneCount; ++b) {
    const ModelPose* frames = animation.poses.data() + static_cast<size_t>(b) * animation.frameCount;
    const int32_t flags = trackFlags[b];
    data.OptionalStringRef(host->InternString(model.bones[b].name.c_str()));
    // Frame 0's seven values are always written, as each track's base, whatever the flags say.
    for (float value : frames[0].values) data.Float(value);
    data.Int32(flags);
    for (uint32_t f = 0; f < animation.frameCount; ++f) {
      for (int c = 0; c < 7; ++c) {
        if (!(flags & (kTrackPositionXConstant << c))) data.Float(frames[f].values[c]);
      }
    }
  }
}

}  // namespace

// Sets a constant bit for each of the six position and rotation x, y, z channels whose every frame
// equals frame 0 exactly. With zero or one frame, all six bits are set.
int32_t GltfTrackFlags(const ModelPose* frames, uint32_t frameCount) {
  int32_t flags = 0;
  for (int c = 0; c < 6; ++c) {
    bool constant = true;
    for (uint32_t f = 1; f < frameCount && constant; ++f) constant = frames[f].values[c] == frames[0].values[c];
    if (constant) flags |= kTrackPositionXConstant << c;
  }
  // The decoder rebuilds w from the stored x, y, z (or frame 0's when constant).
  bool derived = true;
  for (uint32_t f = 0; f < frameCount && derived; ++f) {
    float rotation[3];
    for (int c = 0; c < 3; ++c) {
      rotation[c] = (flags & (kTrackRotationXConstant << c)) ? frames[0].values[3 + c] : frames[f].values[3 + c];
    }
    // The comparison is exact, so the derived bit is set only when the decoder would reproduce
    // every stored w bit for bit. With zero frames the loop never runs and the bit is set.
    derived = DerivedW(rotation) == frames[f].values[6];
  }
  if (derived) flags |= kTrackRotationWDerived;
  return flags;
}

// One scratch buffer serves every object of the model and is freed when the write ends. The points
// are written before their deform child, which is created under them.
void WriteGltfModel(HostServices* host, const GltfModel& model, StringEntry* modelName) {
  LargeScratch scratch;
  WriteSkeleton(host, model, modelName, &scratch);
  WritePoints(host, model, modelName, &scratch);
  for (const ModelMesh& mesh : model.meshes) WriteMesh(host, mesh, modelName, &scratch);
  for (const ModelAnimation& animation : model.animations) WriteAnimation(host, model, animation, modelName, &scratch);
}
