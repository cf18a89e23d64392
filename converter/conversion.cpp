/*
 * Runs the loading steps in order, each result held by a unique_ptr, so an early refusal frees
 * whatever was already loaded. The link needs the group and the skeleton. The size check, the
 * binding and the writing need all of them.
 */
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

ConversionResult Refuse(const std::string& message) { return ConversionResult{ConversionStatus::kRefused, message}; }

}  // namespace

ConversionResult ConvertImage(const uint8_t* image, uint32_t size, OXP::orlFileStream* dpm, uint64_t maxDpmSize) {
  std::unique_ptr<Skeleton> skeleton(LoadSkeleton(image, size, nullptr));
  if (!skeleton) return Refuse("Could not load skeleton from input file");
  std::unique_ptr<MeshGroup> group(LoadMeshGroup(image, size, nullptr, kConverterMeshLoadFlags, nullptr));
  if (!group) return Refuse("Could not load mesh group from input file");
  std::unique_ptr<ovSKNAssembledModel> link(LinkSkeleton(*group, *skeleton, nullptr));
  if (!link) return Refuse("Could not link skeleton to meshgroup");
  std::unique_ptr<AnimationPack> pack(LoadAnimationPack(image, size, nullptr));
  if (!pack) return Refuse("Could not load animations from animation pack");
  // A non-empty text names what the model lacks for writing and becomes the refusal message as is.
  const std::string missing = FindUnwritablePart(*group, *link);
  if (!missing.empty()) return Refuse(missing);
  // A model whose file would be too large is refused before its animations
  // are bound, since the bindings grow with animations times bones.
  if (PredictDpmSize(*skeleton, *group, *pack) > maxDpmSize) return ConversionResult{ConversionStatus::kTooLarge, ""};
  std::unique_ptr<SequenceSet> sequences(BindSequences(*skeleton, *pack, nullptr));
  if (!sequences) return Refuse("Could not load animations from animation pack");
  // The stream is left open here, so a failed write is reported as kWriteFailed and its owner
  // still closes it.
  if (!WriteDpmModel(*skeleton, *group, *pack, *link, *sequences, dpm))
    return ConversionResult{ConversionStatus::kWriteFailed, ""};
  return ConversionResult{ConversionStatus::kConverted, ""};
}

}  // namespace ORVA
