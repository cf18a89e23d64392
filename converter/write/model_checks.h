// What the DPM writer needs from a loaded model, checked before writing so
// that nothing is made up for a missing part: every mesh has a first
// texture with texture coordinates and normals, and every binding that a
// weight uses names a bone of the skeleton.
#pragma once
#include <string>

#include "assembled_model.h"
#include "mesh_group.h"

namespace ORVA {

// The message for the first missing part (meshes numbered from 0), or an
// empty string when the model can be written.
std::string FindUnwritablePart(const MeshGroup& group, const ovSKNAssembledModel& link);

}  // namespace ORVA
