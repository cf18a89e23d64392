#include "conversion.h"

#include <memory>

#include "animation_pack.h"
#include "assembled_model.h"
#include "dpm_writer.h"
#include "mesh_group.h"
#include "model_checks.h"
#include "skeleton.h"

namespace ORVA {

namespace {

// The refusal with the program's first line; the loader's position and
// reason (its own first line when it has no reason, as for a refused
// allocation) go to the detail.
ConversionResult Refuse(const char* firstLine, const om::Error& cause = om::Error()) {
  ConversionResult result;
  result.status = ConversionStatus::kRefused;
  result.error.what = firstLine;
  result.error.where = cause.where;
  result.error.why = cause.why.empty() ? cause.what : cause.why;
  return result;
}

ConvertedModel Summarize(const Skeleton& skeleton, const MeshGroup& group, const SequenceSet& sequences,
                         const FrameNumbering& numbering) {
  ConvertedModel model;
  model.bones = skeleton.BoneCount();
  model.meshes = group.MeshCount();
  for (uint32_t i = 0; i < group.MeshCount(); ++i) {
    model.vertices += group.GetMesh(i).VertexCount();
    model.triangles += group.GetMesh(i).TriangleCount();
  }
  model.animations = AnimationFramesOf(sequences);
  model.frames = numbering.Total();
  return model;
}

}  // namespace

ConversionResult ConvertImage(const uint8_t* image, uint32_t size, DpmSink* dpm, uint64_t maxDpmSize,
                              unsigned threads) {
  Loaded<Skeleton> skeleton = LoadSkeleton(image, size);
  if (!skeleton.Ok()) return Refuse("Could not load skeleton from input file", skeleton.Failure());
  Loaded<MeshGroup> group = LoadMeshGroup(image, size, nullptr, kConverterMeshLoadFlags);
  if (!group.Ok()) return Refuse("Could not load mesh group from input file", group.Failure());
  Loaded<ovSKNAssembledModel> link = LinkSkeleton(*group.Value(), *skeleton.Value());
  if (!link.Ok()) return Refuse("Could not link skeleton to meshgroup", link.Failure());
  Loaded<AnimationPack> pack = LoadAnimationPack(image, size);
  if (!pack.Ok()) return Refuse("Could not load animations from animation pack", pack.Failure());
  std::string missing = FindUnwritablePart(*group.Value(), *link.Value());
  if (!missing.empty()) {
    missing.pop_back();  // the line feed
    return Refuse(missing.c_str());
  }
  // A model whose file would be too large is refused before its animations
  // are bound, since the bindings grow with animations times bones.
  if (PredictDpmSize(*skeleton.Value(), *group.Value(), *pack.Value()) > maxDpmSize) {
    ConversionResult result;
    result.status = ConversionStatus::kTooLarge;
    return result;
  }
  Loaded<SequenceSet> sequences = BindSequences(*skeleton.Value(), *pack.Value());
  if (!sequences.Ok()) return Refuse("Could not load animations from animation pack", sequences.Failure());
  const FrameNumbering numbering(*sequences.Value());
  if (!WriteDpmModel(*skeleton.Value(), *group.Value(), *link.Value(), *sequences.Value(), numbering, dpm, threads)) {
    ConversionResult result;
    result.status = ConversionStatus::kWriteFailed;
    return result;
  }
  ConversionResult result;
  result.model = Summarize(*skeleton.Value(), *group.Value(), *sequences.Value(), numbering);
  return result;
}

}  // namespace ORVA
