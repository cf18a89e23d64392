// Rigid transforms and the affine 3x4 matrices of the skeleton.
//
// A BoneTransform is a rotation quaternion (x, y, z, w) followed by a position
// (x, y, z), seven float32. Its matrix is [R | p]; matrices apply to column
// vectors (x, y, z, w), so the translation only moves positions (w = 1).
// Every entry is stored as float32; sums of products are formed in double
// precision and rounded once when stored.
#pragma once

namespace ORVA {

// Four floats: positions carry w = 1, directions w = 0.
struct alignas(16) Vector4 {
  float x, y, z, w;
};

// Three rows of (R[r][0], R[r][1], R[r][2], translation[r]).
struct alignas(16) Matrix34 {
  float m[3][4];
};

class BoneTransform {
 public:
  float rotation[4];  // x, y, z, w
  float position[3];  // x, y, z

  static BoneTransform Identity();
  // The affine matrix [R | p] of this transform.
  Matrix34 ToMatrix() const;
};

Matrix34 IdentityMatrix();
// a . b: apply b, then a.
Matrix34 MultiplyAffine(const Matrix34& a, const Matrix34& b);
// [R^T | -R^T p]; exact only when R is a pure rotation.
Matrix34 RigidInverse(const Matrix34& m);
// m . v, with v's w passed through unchanged.
Vector4 TransformVector(const Matrix34& m, const Vector4& v);

}  // namespace ORVA
