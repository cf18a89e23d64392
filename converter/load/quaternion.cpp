#include "quaternion.h"

#include <cmath>

namespace ORVA {

namespace {

Quaternion Scale(const Quaternion& q, float s) { return Quaternion{q.x * s, q.y * s, q.z * s, q.w * s}; }

Quaternion Add(const Quaternion& a, const Quaternion& b) {
  return Quaternion{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

float Dot(const Quaternion& a, const Quaternion& b) {
  return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                            static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w);
}

}  // namespace

Quaternion Normalize(const Quaternion& q) {
  const float length = static_cast<float>(std::sqrt(Dot(q, q) * 1.0));
  if (length == 0.0f) return Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
  return Quaternion{q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion Slerp(const Quaternion& q1, const Quaternion& q2In, float r) {
  if (r == 0.0f) return q1;
  if (r == 1.0f) return q2In;
  Quaternion q2 = q2In;
  float c = Dot(q1, q2);
  if (c < 0.0f) {
    q2 = Scale(q2, -1.0f);
    c = -c;
  }
  if (c > 0.95f) return Normalize(Add(Scale(q1, 1.0f - r), Scale(q2, r)));
  // Below 0.95 the rotations are far enough apart for a true slerp: rotate q1
  // towards the unit quaternion perpendicular to it in the plane of q1 and q2.
  const float theta = static_cast<float>(r * std::acos(static_cast<double>(c)));
  const Quaternion v = Normalize(Add(q2, Scale(q1, -c)));
  return Add(Scale(q1, static_cast<float>(std::cos(theta))), Scale(v, static_cast<float>(std::sin(theta))));
}

}  // namespace ORVA
