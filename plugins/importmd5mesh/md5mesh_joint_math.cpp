/*
 * Builds the bind-pose transforms of MD5 joints as 3 x 4 rigid matrices. A joint's model-space
 * matrix comes from its quaternion and position, its inverse comes from transposing, and its
 * parent-relative matrix is the parent's inverse times its own. TransformPoint skins weight
 * positions with these matrices. QuaternionFromMatrix turns a relative matrix back into the
 * float32 quaternion the skeleton stores.
 */
#include "md5mesh_joint_math.h"

#include <cmath>

double RebuildRotationW(double x, double y, double z) {
  const double t = 1.0 - x * x - y * y - z * z;
  // A sum of squares just above 1 makes t negative, and w then becomes 0 instead of NaN. Otherwise
  // w is never positive. For example, (0.5, 0.5, 0.5) gives t = 0.25 and w = -0.5.
  return t >= 0.0 ? -std::sqrt(t) : 0.0;
}

void MatrixFromRotationTranslation(const double q[4], const double t[3], Md5Matrix out) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  out[0][0] = 1.0 - 2.0 * (y * y + z * z);
  out[0][1] = 2.0 * (x * y - w * z);
  out[0][2] = 2.0 * (x * z + w * y);
  out[1][0] = 2.0 * (x * y + w * z);
  out[1][1] = 1.0 - 2.0 * (x * x + z * z);
  out[1][2] = 2.0 * (y * z - w * x);
  out[2][0] = 2.0 * (x * z - w * y);
  out[2][1] = 2.0 * (y * z + w * x);
  out[2][2] = 1.0 - 2.0 * (x * x + y * y);
  for (int row = 0; row < 3; ++row) out[row][3] = t[row];
}

// The transpose stands in for the inverse only when the 3 x 3 part is orthonormal, as it is for a
// unit quaternion. For any other matrix the result is not the inverse.
void RigidInverse(const Md5Matrix m, Md5Matrix out) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) out[row][col] = m[col][row];
  }
  for (int row = 0; row < 3; ++row) {
    out[row][3] = -(out[row][0] * m[0][3] + out[row][1] * m[1][3] + out[row][2] * m[2][3]);
  }
}

// The implicit fourth rows are (0 0 0 1), so only the translation column adds a's translation. out
// must not be a or b, because elements are written while both are still being read.
void MultiplyAffine(const Md5Matrix a, const Md5Matrix b, Md5Matrix out) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = a[row][0] * b[0][col] + a[row][1] * b[1][col] + a[row][2] * b[2][col];
      if (col == 3) sum += a[row][3];
      out[row][col] = sum;
    }
  }
}

// Object must be filled before its inverse. The parent's inverse must already exist, which holds
// because the parser refuses any parent at or above the joint's own index.
void ComputeJointMatrices(Md5Joint* joint, const Md5Joint* parent) {
  MatrixFromRotationTranslation(joint->rotation, joint->position, joint->object);
  RigidInverse(joint->object, joint->inverse);
  if (parent) {
    MultiplyAffine(parent->inverse, joint->object, joint->relative);
  } else {
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) joint->relative[row][col] = joint->object[row][col];
    }
  }
}

void TransformPoint(const Md5Matrix m, const double p[3], double out[3]) {
  for (int row = 0; row < 3; ++row) {
    out[row] = m[row][0] * p[0] + m[row][1] * p[1] + m[row][2] * p[2] + m[row][3];
  }
}

void QuaternionFromMatrix(const Md5Matrix m, float out[4]) {
  // Elements rounded to float32; sums, differences and quotients of them are
  // formed in double and each result rounded to float32 again.
  const double m00 = static_cast<float>(m[0][0]), m01 = static_cast<float>(m[0][1]),
               m02 = static_cast<float>(m[0][2]);
  const double m10 = static_cast<float>(m[1][0]), m11 = static_cast<float>(m[1][1]),
               m12 = static_cast<float>(m[1][2]);
  const double m20 = static_cast<float>(m[2][0]), m21 = static_cast<float>(m[2][1]),
               m22 = static_cast<float>(m[2][2]);
  const float trace = static_cast<float>(m00 + 1.0 + m11 + m22);
  // Example: the identity gives trace 4, root 2 and s 4, so the result is (0, 0, 0, 1).
  if (trace > 0.00001) {
    const float root = static_cast<float>(std::sqrt(static_cast<double>(trace)));
    const double s = static_cast<float>(2.0 * root);
    out[0] = static_cast<float>((m21 - m12) / s);
    out[1] = static_cast<float>((m02 - m20) / s);
    out[2] = static_cast<float>((m10 - m01) / s);
    out[3] = static_cast<float>(0.25 * s);
  } else if (m00 > m11 && m00 > m22) {
    const double s = static_cast<float>(2.0 * std::sqrt(m00 + 1.0 - m11 - m22));
    out[0] = static_cast<float>(-0.25 * s);
    out[1] = static_cast<float>(-(m01 + m10) / s);
    out[2] = static_cast<float>(-(m02 + m20) / s);
    out[3] = static_cast<float>((m12 - m21) / s);
  } else if (m11 > m22) {
    const double s = static_cast<float>(2.0 * std::sqrt(1.0 + m11 - m00 - m22));
    out[0] = static_cast<float>(-(m01 + m10) / s);
    out[1] = static_cast<float>(-0.25 * s);
    out[2] = static_cast<float>(-(m12 + m21) / s);
    out[3] = static_cast<float>((m20 - m02) / s);
  } else {
    const double s = static_cast<float>(2.0 * std::sqrt(1.0 + m22 - m00 - m11));
    out[0] = static_cast<float>(-(m02 + m20) / s);
    out[1] = static_cast<float>(-(m12 + m21) / s);
    out[2] = static_cast<float>(-0.25 * s);
    out[3] = static_cast<float>((m01 - m10) / s);
  }
}
