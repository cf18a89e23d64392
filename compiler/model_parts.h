// One model, one import. A model's skeleton, its point set and its meshes
// each come from one command line; a later command that gives the model one of
// them again would leave it with two (a second set of meshes indexing the
// first import's points, a second skeleton beside the first), so it ends the
// run. Imports that complement each other stay valid: a skeleton from one
// line and the points and meshes from another (`noskeleton`, `nomesh`), and
// any number of animations. Models are told apart by the owner name of their
// resources; resources without an owner belong to the model named "".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "om_project.h"

class ModelParts {
 public:
  // Records the resources that the command on `line` added, from `first`
  // along the resource list. A part an earlier line already gave the same
  // model ends the run with "[%i] Model %s already has %s from line %i\n" (an
  // unnamed model shows as ""). Parts repeated within one line are allowed.
  void RecordCommand(const MediaObject* first, int32_t line);

 private:
  std::map<std::pair<std::string, int>, int32_t> lines_;  // (model, part) -> line
};
