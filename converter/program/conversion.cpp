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

// The refusal with the program's first line; the loader's position and
// reason (its own first line when it has no reason, as for a refused
// allocation) go to the detail.
ConversionResult Refuse(const std::string& firstLine, const om::Error& cause = om::Error()) {
  ConversionResult result;
  result.status = ConversionStatus::kRefused;
  result.error.what = firstLine;
  result.error.where = cause.where;
  result.error.why = cause.why.empty() ? cause.what : cause.why;
  return result;
}

// A reason that points at no byte of the input.
om::Error Reason(const std::string& why) {
  om::Error error;
  error.why = why;
  return error;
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
    return Refuse("Could not find model " + ShownModelName(*model) + " in input file", Reason(ModelsHeld(models)));
  const char* name = model ? model->c_str() : nullptr;

  Loaded<Skeleton> skeleton = LoadSkeleton(image, size, name);
  if (!skeleton.Ok()) return Refuse("Could not load skeleton from input file", skeleton.Failure());
  // The points and meshes of several models cannot be told apart without a name.
  if (!model && models.size() > 1)
    return Refuse("Could not load mesh group from input file", Reason(ModelsHeld(models)));
  Loaded<MeshGroup> group = LoadMeshGroup(image, size, name, kConverterMeshLoadFlags);
  if (!group.Ok()) return Refuse("Could not load mesh group from input file", group.Failure());
  Loaded<ovSKNAssembledModel> link = LinkSkeleton(*group.Value(), *skeleton.Value());
  if (!link.Ok()) return Refuse("Could not link skeleton to meshgroup", link.Failure());
  Loaded<AnimationPack> pack = LoadAnimationPack(image, size);
  if (!pack.Ok()) return Refuse("Could not load animations from animation pack", pack.Failure());
  om::Error kept;
  if (model && !KeepAnimationsOf(image, size, *model, *pack.Value(), &kept))
    return Refuse("Could not load animations from animation pack", kept);
  std::string missing = FindUnwritablePart(*group.Value(), *link.Value());
  if (!missing.empty()) {
    missing.pop_back();  // the line feed
    return Refuse(missing);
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
  result.warnings = AnimationFitWarnings(*sequences.Value());
  return result;
}

}  // namespace ORVA
