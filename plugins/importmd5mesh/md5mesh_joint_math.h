// Joint math of the MD5 mesh import: the rebuilt quaternion w, the bind-pose
// matrices of a joint, skinning a weight position, and the quaternion of a
// relative rotation matrix with the float32 roundings the skeleton stores.
#pragma once
#include "md5mesh_model.h"

// w = -sqrt(1 - x^2 - y^2 - z^2), or 0 when that is negative.
double RebuildRotationW(double x, double y, double z);

// [R(q) | t] for the quaternion (x, y, z, w) and the translation.
void MatrixFromRotationTranslation(const double q[4], const double t[3], Md5Matrix out);

// The rigid inverse [R^T | -R^T t] of an [R | t] matrix.
void RigidInverse(const Md5Matrix m, Md5Matrix out);

// a * b, both taken as 4 x 4 affine transforms.
void MultiplyAffine(const Md5Matrix a, const Md5Matrix b, Md5Matrix out);

// Fills the joint's object, inverse and relative matrices from its rotation
// and position; parent is null for a root.
void ComputeJointMatrices(Md5Joint* joint, const Md5Joint* parent);

// m * p for a point p.
void TransformPoint(const Md5Matrix m, const double p[3], double out[3]);

// The quaternion (x, y, z, w) of the 3 x 3 part of m. The elements are rounded
// to float32 first; the four cases follow the trace and the largest diagonal
// element, and cases 2 to 4 give the negated form of the usual formulas.
void QuaternionFromMatrix(const Md5Matrix m, float out[4]);
