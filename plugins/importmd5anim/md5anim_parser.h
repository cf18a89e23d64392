// Parses a whole MD5 animation text (version 10): header, hierarchy (names
// and component masks), bounds (skipped token by token), base frame and the
// frames. Rotation components are negated when stored; the base rotation's w
// is rebuilt never negative. Safe on any bytes: counts are checked against
// the remaining text and the frame table against the vector limit before
// anything is allocated.
#pragma once
#include <cstdint>

#include "md5_expect.h"
#include "md5anim_model.h"

// Returns true when the file is accepted; otherwise error holds the line and
// the reason. A frame rate that is not a finite number above 0 is refused.
// May throw the runtime library's exceptions (allocation failure); the caller
// treats those as a rejected file.
bool ParseMd5Animation(const char* text, uint32_t size, Md5Animation* animation, Md5Error* error);
