// Writes the animations of a parsed PSA file into the current project: one
// AX3FrameAnimation resource per animation, in file order, with a base pose,
// a flag word and the varying components of every frame per bone, and the
// "Frame", "BoneBinding", "Float32" and "SInt16" hints.
#pragma once
#include "om_host.h"
#include "psa_data.h"
#include "track_flags.h"

void WritePsaAnimations(HostServices* host, const PsaData* data, PsaCompression level);
