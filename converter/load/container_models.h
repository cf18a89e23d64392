// The models of a container, told apart by name. A model is the name its
// importer was given (`name : "hero"`; "" for an import without one): the
// name of its AX3Skeleton and its 3DPoints, the owner of its TriangleMesh
// sections. Animations belong to the model their skeleton name gives, and
// an animation without one (every PSA import) belongs to no model.
//
// The loaders take a model name: none (null) keeps the container-wide rules
// (the first skeleton, the first points, every mesh, every animation), a
// name (the empty one too) takes exactly that model's parts.
//
// Untrusted input: the container is read through orlMediaContainer, which
// checks every reference. The lookups throw the library's exceptions on
// malformed data (the loaders catch them); the other two answer false.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "animation_pack.h"
#include "om_error.h"
#include "orl_media_container.h"

namespace ORVA {

// Every model of the container once, in table of contents order, into
// *models. A container without a table of contents lists none; a malformed
// one answers false.
bool ListModels(const uint8_t* bytes, uint32_t size, std::vector<std::string>* models);

// The resource of that type named exactly `model` (an absent name counts as
// ""); with a null model the first record of the type. Not found: the empty cursor.
OXP::orlResourceCursor FindModelResource(OXP::orlMediaContainer& container, const char* typeName, const char* model);

// Visits the resources of that type owned by exactly `model` (an absent owner
// counts as ""), in order; with a null model every resource of the type.
void ForEachModelResource(OXP::orlMediaContainer& container, const char* typeName, const char* model,
                          OXP::orlResourceIterator& iterator);

// Drops from the pack every animation that belongs to another model than
// `model`, keeping the order of the rest. The pack must have been loaded from
// these bytes. False on malformed data, with the error in *error; the pack
// is then unchanged.
bool KeepAnimationsOf(const uint8_t* bytes, uint32_t size, const std::string& model, AnimationPack& pack,
                      om::Error* error);

}  // namespace ORVA
