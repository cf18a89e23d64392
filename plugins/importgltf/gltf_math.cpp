/*
 * Implements the affine and quaternion helpers in double precision. Matrices are stored as three
 * rows of four; the fourth row, 0 0 0 1, is implied and never stored. Matrices are built from glTF
 * TRS values or column-major arrays and can be multiplied, inverted and applied to points or
 * directions. Rotation extraction first divides out the column lengths, then converts the
 * remaining 3 x 3 part to a quaternion with w >= 0, the form Slerp and the model's bones use.
 */
#include "gltf_math.h"

#include <cmath>

Affine IdentityAffine() { return Affine{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }

// Since the implied fourth row of b is 0 0 0 1, a product term uses only b's first three rows, and
// a's translation enters only the fourth column.
Affine Multiply(const Affine& a, const Affine& b) {
  Affine r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] + a.m[row][2] * b.m[2][col];
      if (col == 3) sum += a.m[row][3];
      r.m[row][col] = sum;
    }
  }
  return r;
}

double Determinant3(const Affine& a) {
  const auto& m = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Divides the adjugate by the determinant. The negated test refuses zero and NaN, and isfinite
// refuses infinities; on failure out is left untouched.
bool Invert(const Affine& a, Affine* out) {
  const double det = Determinant3(a);
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
  const auto& m = a.m;
  Affine r;
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  for (int row = 0; row < 3; ++row) {
    // For a = [M | t], the inverse is [M^-1 | -M^-1 t], built from the rows just computed.
    r.m[row][3] = -(r.m[row][0] * m[0][3] + r.m[row][1] * m[1][3] + r.m[row][2] * m[2][3]);
  }
  *out = r;
  return true;
}

void TransformPoint(const Affine& m, const double p[3], double out[3]) {
  for (int row = 0; row < 3; ++row) out[row] = m.m[row][0] * p[0] + m.m[row][1] * p[1] + m.m[row][2] * p[2] + m.m[row][3];
}

void TransformDirection(const Affine& m, const double v[3], double out[3]) {
  for (int row = 0; row < 3; ++row) out[row] = m.m[row][0] * v[0] + m.m[row][1] * v[1] + m.m[row][2] * v[2];
}

// Scaling column col of R(q) by s[col] gives R . S, so the scale acts before the rotation.
// Example: the identity quaternion with s = (2, 2, 2) and t = (1, 0, 0) gives diagonal 2 with
// translation (1, 0, 0).
Affine FromTrs(const double t[3], const Quat& q, const double s[3]) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  Affine out;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) out.m[row][col] = r[row][col] * s[col];
    out.m[row][3] = t[row];
  }
  return out;
}

// glTF stores columns one after another, so element (row, col) is a[col * 4 + row] and a[12..14]
// is the translation. The bottom row (a[3], a[7], a[11], a[15]) is dropped.
Affine FromColumnMajor(const double a[16]) {
  Affine out;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) out.m[row][col] = a[col * 4 + row];
  }
  return out;
}

double ColumnLength(const Affine& m, int c) {
  return std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
}

// A column of length zero is left as it is, so the division never divides by zero.
Affine RemoveScale(const Affine& m) {
  Affine out = m;
  for (int c = 0; c < 3; ++c) {
    const double length = ColumnLength(m, c);
    if (length > 0) {
      for (int row = 0; row < 3; ++row) out.m[row][c] /= length;
    }
  }
  return out;
}

Quat Normalized(const Quat& q) {
  const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Zero, NaN or infinite length falls back to the identity rotation, so callers always get a unit
  // quaternion.
  if (!(length > 0) || !std::isfinite(length)) return Quat{0, 0, 0, 1};
  return Quat{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Takes the largest of the trace and the three diagonal entries, so s stays well away from zero.
// Example: a 180-degree turn about x has diagonal (1, -1, -1) and trace -1; the second branch
// gives s = 4 and q = (1, 0, 0, 0).
Quat QuatFromMatrix(const Affine& a) {
  const auto& m = a.m;
  const double trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    q = Quat{(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25 * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
    q = Quat{0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    const double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
    q = Quat{(m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    const double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
    q = Quat{(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s};
  }
  q = Normalized(q);
  // q and -q are the same rotation; the flip gives the w >= 0 that ModelBone's rotation requires.
  if (q.w < 0) q = Quat{-q.x, -q.y, -q.z, -q.w};
  return q;
}

double Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Slerp(const Quat& a, const Quat& bIn, double t) {
  Quat b = bIn;
  double cosine = Dot(a, b);
  // Negating b selects the shorter arc between the same two rotations.
  if (cosine < 0) {
    b = Quat{-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  double wa = 1 - t, wb = t;
  // As the cosine nears 1, the sine nears 0. Linear weights, with the normalisation at the end,
  // avoid dividing by it.
  if (cosine < 0.9999) {
    const double angle = std::acos(cosine);
    const double sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  return Normalized(Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}
