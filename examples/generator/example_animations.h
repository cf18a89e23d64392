// The shipped example's animations over the example model's skeleton: "sway"
// (the spine swings and the head balances it) and "nod" (the head turns while
// the root rises).
#pragma once
#include "actorx_writer.h"

om::actorx::PsaFile ExampleAnimations(const om::actorx::PskFile& model);
