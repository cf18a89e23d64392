/*
 * Implements the skeleton's float32 matrix helpers: a quaternion becomes a 3x4 matrix, and
 * matrices compose, invert rigidly and transform vectors, each entry summed in double and rounded
 * to float once.
 */
#include "bone_transform.h"

namespace ORVA {

BoneTransform BoneTransform::Identity() {
  return BoneTransform{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
}

Matrix34 BoneTransform::ToMatrix() const {
  // The usual unit-quaternion rotation matrix; the quaternion is not normalised here. E.g.
  // (0,0,0,1) gives the identity, and (0,0,1,0) gives diag(-1,-1,1), a half turn about z.
  const double x = rotation[0], y = rotation[1], z = rotation[2], w = rotation[3];
  Matrix34 r;
  r.m[0][0] = static_cast<float>(1.0 - 2.0 * (z * z + y * y));
  r.m[0][1] = static_cast<float>(2.0 * (x * y - w * z));
  r.m[0][2] = static_cast<float>(2.0 * (w * y + x * z));
  r.m[0][3] = position[0];
  r.m[1][0] = static_cast<float>(2.0 * (w * z + x * y));
  r.m[1][1] = static_cast<float>(1.0 - 2.0 * (z * z + x * x));
  r.m[1][2] = static_cast<float>(2.0 * (y * z - w * x));
  r.m[1][3] = position[1];
  r.m[2][0] = static_cast<float>(2.0 * (x * z - w * y));
  r.m[2][1] = static_cast<float>(2.0 * (w * x + y * z));
  r.m[2][2] = static_cast<float>(1.0 - 2.0 * (y * y + x * x));
  r.m[2][3] = position[2];
  return r;
}

Matrix34 IdentityMatrix() {
  Matrix34 r = {};
  r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
  return r;
}

Matrix34 MultiplyAffine(const Matrix34& a, const Matrix34& b) {
  Matrix34 r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = 0.0;
      // b's implicit fourth row (0,0,0,1) means that only the translation column also takes a's
      // translation.
      for (int k = 0; k < 3; ++k) sum += static_cast<double>(a.m[row][k]) * b.m[k][col];
      if (col == 3) sum += a.m[row][3];
      r.m[row][col] = static_cast<float>(sum);
    }
  }
  return r;
}

Matrix34 RigidInverse(const Matrix34& m) {
  Matrix34 r;
  for (int row = 0; row < 3; ++row) {
    r.m[row][0] = m.m[0][row];
    r.m[row][1] = m.m[1][row];
    r.m[row][2] = m.m[2][row];
    // Entry `row` of the new translation is column `row` of R dotted with p, negated.
    double dot = static_cast<double>(m.m[0][row]) * m.m[0][3] +
                 static_cast<double>(m.m[1][row]) * m.m[1][3] +
                 static_cast<double>(m.m[2][row]) * m.m[2][3];
    r.m[row][3] = static_cast<float>(-dot);
  }
  return r;
}

Vector4 TransformVector(const Matrix34& m, const Vector4& v) {
  float out[3];
  for (int row = 0; row < 3; ++row) {
    out[row] = static_cast<float>(static_cast<double>(m.m[row][0]) * v.x +
                                  static_cast<double>(m.m[row][1]) * v.y +
                                  static_cast<double>(m.m[row][2]) * v.z +
                                  static_cast<double>(m.m[row][3]) * v.w);
  }
  // Keeping w means a direction (w = 0) ignores the translation column and a position (w = 1)
  // takes it.
  return Vector4{out[0], out[1], out[2], v.w};
}

}  // namespace ORVA
