// Unit quaternions (x, y, z, w) for bone rotations: normalization and the
// spherical interpolation used between two animation frames.
#pragma once

namespace ORVA {

struct Quaternion {
  float x, y, z, w;
};

// Divides by the length rounded to float32; a length of exactly 0 gives
// the identity rotation (0, 0, 0, 1).
Quaternion Normalize(const Quaternion& q);

// Interpolates from q1 (r = 0, returned exactly) to q2 (r = 1, returned
// exactly) along the shorter arc. Nearly parallel inputs (|q1 . q2| > 0.95)
// are blended linearly and normalized; all others follow the great circle
// through both, so the result is at angles r and 1 - r of the whole turn.
Quaternion Slerp(const Quaternion& q1, const Quaternion& q2, float r);

}  // namespace ORVA
