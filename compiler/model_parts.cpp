/*
 * Keeps, per model name and part, the line of the command that first added it, and fails the run
 * when a later line adds the same part to the same model.
 */
#include "model_parts.h"

#include <cstring>

#include "om_fatal.h"
#include "om_schema.h"

namespace {

struct Part {
  const char* type;
  const char* what;  // as the refusal says it
};

constexpr Part kParts[] = {
    {kTypeSkeleton, "a skeleton"},
    {kType3DPoints, "a point set"},
    {kTypeTriangleMesh, "a set of meshes"},
};

// The part a resource of this type is; -1 for types a model may hold many of.
int PartOf(const StringEntry* type) {
  if (!type) return -1;
  for (int i = 0; i < static_cast<int>(sizeof kParts / sizeof kParts[0]); ++i)
    if (std::strcmp(type->text, kParts[i].type) == 0) return i;
  return -1;
}

}  // namespace

void ModelParts::RecordCommand(const MediaObject* first, int32_t line) {
  for (const MediaObject* object = first; object; object = object->next) {
    const int part = PartOf(object->type);
    if (part < 0) continue;
    const std::string model = object->owner ? object->owner->text : "";
    const auto inserted = lines_.emplace(std::make_pair(model, part), line);
    const int32_t earlier = inserted.first->second;
    if (earlier != line)
      OmFail(OmError(OmText("[%i] Model %s already has %s from line %i", line, model.empty() ? "\"\"" : model.c_str(),
                            kParts[part].what, earlier)));
  }
}
