#include "conversion.h"

#include <algorithm>
#include <memory>

#include "animation_fit_warnings.h"
#include "animation_pack.h"
#include "assembled_model.h"
#include "container_models.h"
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

// A model name as messages show it; the model without a name is "".
std::string ShownModelName(const std::string& model) { return model.empty() ? "\"\"" : model; }

// "The container holds 2 models: a, b", for the line below a refusal.
std::string ModelsHeld(const std::vector<std::string>& models) {
  if (models.empty()) return "The container holds no model";
  std::string text = "The container holds " + std::to_string(models.size()) + (models.size() == 1 ? " model: " : " models: ");
  for (size_t i = 0; i < models.size(); ++i) text += (i ? ", " : "") + ShownModelName(models[i]);
  return text;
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
                              unsigned threads, const std::optional<std::string>& model) {
  // A container that cannot be surveyed is malformed; the loaders say where.
  std::vector<std::string> models;
  const bool surveyed = ListModels(image, size, &models);
  if (model && surveyed && std::find(models.begin(), models.end(), *model) == models.end())
    return Refuse("Could not find model " + ShownModelName(*model) + " in input file\n", ModelsHeld(models).c_str());
  const char* name = model ? model->c_str() : nullptr;

  const char* reason = nullptr;
  std::unique_ptr<Skeleton> skeleton(LoadSkeleton(image, size, name, &reason));
  if (!skeleton) return Refuse("Could not load skeleton from input file\n", reason);
  // The points and meshes of several models cannot be told apart without a name.
  if (!model && models.size() > 1)
    return Refuse("Could not load mesh group from input file\n", ModelsHeld(models).c_str());
  std::unique_ptr<MeshGroup> group(LoadMeshGroup(image, size, name, kConverterMeshLoadFlags, &reason));
  if (!group) return Refuse("Could not load mesh group from input file\n", reason);
  std::unique_ptr<ovSKNAssembledModel> link(LinkSkeleton(*group, *skeleton, &reason));
  if (!link) return Refuse("Could not link skeleton to meshgroup\n", reason);
  std::unique_ptr<AnimationPack> pack(LoadAnimationPack(image, size, &reason));
  if (!pack || (model && !KeepAnimationsOf(image, size, *model, *pack, &reason)))
    return Refuse("Could not load animations from animation pack\n", reason);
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
