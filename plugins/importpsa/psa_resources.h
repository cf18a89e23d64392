// Writes the animations of a parsed PSA file into the current project: one
// AX3FrameAnimation resource per animation, in file order, with a base pose,
// a flag word and the varying components of every frame per bone, and the
// "Frame", "BoneBinding", "Float32" and "SInt16" hints. `removedParts`
// (RemovedParts per animation and bone, a * bone count + b; null for none)
// marks parts of tracks that carry no data: they are stored once and flagged
// to keep the bone's bind pose.
#pragma once
#include <cstdint>

#include "om_host.h"
#include "psa_data.h"
#include "track_flags.h"

void WritePsaAnimations(HostServices* host, const PsaData* data, PsaCompression level,
                        const uint8_t* removedParts = nullptr);
