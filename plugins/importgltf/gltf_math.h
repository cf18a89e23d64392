// The transform math of the glTF import, in double precision: 3 x 4 affine
// matrices [M | t] applied to column vectors, quaternions (x, y, z, w) in the
// format's convention (a rotation of column vectors, as R(q) below), and the
// splitting of a matrix with a uniform scale into rotation and translation.
#pragma once

struct Affine {
  double m[3][4];
};

struct Quat {
  double x, y, z, w;
};

Affine IdentityAffine();
// a . b: apply b, then a.
Affine Multiply(const Affine& a, const Affine& b);
// The inverse of a matrix whose 3 x 3 part is invertible; false when it is not.
bool Invert(const Affine& a, Affine* out);
double Determinant3(const Affine& a);
// m . p for a point, m's 3 x 3 part . v for a direction.
void TransformPoint(const Affine& m, const double p[3], double out[3]);
void TransformDirection(const Affine& m, const double v[3], double out[3]);

// The matrix T . R(q) . S of a translation, a unit quaternion and a scale.
Affine FromTrs(const double t[3], const Quat& q, const double s[3]);
// The matrix of a glTF column-major 4 x 4 array (its last row 0 0 0 1).
Affine FromColumnMajor(const double a[16]);

// Length of column c of the 3 x 3 part: the scale along that axis.
double ColumnLength(const Affine& m, int c);
// The matrix with each column of its 3 x 3 part divided by its length: for a
// rotation times a uniform (or any axis-aligned) scale, the rotation alone.
Affine RemoveScale(const Affine& m);

// The unit quaternion of a rotation matrix (its 3 x 3 part), w >= 0.
Quat QuatFromMatrix(const Affine& m);
Quat Normalized(const Quat& q);
double Dot(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter arc, t from 0 to 1.
Quat Slerp(const Quat& a, const Quat& b, double t);
