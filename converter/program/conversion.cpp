#include "conversion.h"

#include <memory>

#include "animation_fit_warnings.h"
#include "animation_pack.h"
#include "assembled_model.h"
#include "dpm_writer.h"
#include "mesh_group.h"
#include "model_checks.h"
#include "skeleton.h"

namespace ORVA {

namespace {

ConversionResult Refuse(const std::string& message, const char* reason) {
  ConversionResult result;
  result.status = ConversionStatus::kRefused;
  result.message = message;
  if (reason) result.reason = reason;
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
  const char* reason = nullptr;
  std::unique_ptr<Skeleton> skeleton(LoadSkeleton(image, size, nullptr, &reason));
  if (!skeleton) return Refuse("Could not load skeleton from input file\n", reason);
  std::unique_ptr<MeshGroup> group(LoadMeshGroup(image, size, nullptr, kConverterMeshLoadFlags, &reason));
  if (!group) return Refuse("Could not load mesh group from input file\n", reason);
  std::unique_ptr<ovSKNAssembledModel> link(LinkSkeleton(*group, *skeleton, &reason));
  if (!link) return Refuse("Could not link skeleton to meshgroup\n", reason);
  std::unique_ptr<AnimationPack> pack(LoadAnimationPack(image, size, &reason));
  if (!pack) return Refuse("Could not load animations from animation pack\n", reason);
  const std::string missing = FindUnwritablePart(*group, *link);
  if (!missing.empty()) return Refuse(missing, nullptr);
  // A model whose file would be too large is refused before its animations
  // are bound, since the bindings grow with animations times bones.
  if (PredictDpmSize(*skeleton, *group, *pack) > maxDpmSize) {
    ConversionResult result;
    result.status = ConversionStatus::kTooLarge;
    return result;
  }
  std::unique_ptr<SequenceSet> sequences(BindSequences(*skeleton, *pack, &reason));
  if (!sequences) return Refuse("Could not load animations from animation pack\n", reason);
  const FrameNumbering numbering(*sequences);
  if (!WriteDpmModel(*skeleton, *group, *link, *sequences, numbering, dpm, threads)) {
    ConversionResult result;
    result.status = ConversionStatus::kWriteFailed;
    return result;
  }
  ConversionResult result;
  result.model = Summarize(*skeleton, *group, *sequences, numbering);
  result.warnings = AnimationFitWarnings(*sequences);
  return result;
}

}  // namespace ORVA
