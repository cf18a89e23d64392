// The shipped example model: a closed square column of three rings, skinned to
// a four-bone hierarchy, with a side material and a cap material.
#pragma once
#include "actorx_writer.h"

om::actorx::PskFile ExampleModel();
