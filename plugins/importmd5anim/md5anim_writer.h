// Writes an accepted MD5 animation as one AX3FrameAnimation resource: the
// header (skeleton name, F, J, frame rate), its two hints, then one track per
// joint in hierarchy order. Nothing here can fail.
#pragma once
#include "md5anim_model.h"
#include "om_host.h"

// The animation's flags word: bit k set when MD5 mask bit 2^k is clear
// (k = 0..5), bit 6 always set, bit 7 never.
int32_t TrackFlagsFromMask(int32_t mask);

void WriteMd5Animation(HostServices* host, const Md5Animation& animation, StringEntry* animationName,
                       StringEntry* skeletonName);
