// Our model space from glTF's: glTF is +Y up with the front towards +Z, ours
// +Z up with the front towards +X. With `axes : zup` (the default) every
// position, direction, bone and key maps (x, y, z) to (z, x, y), a rotation
// of the space (no mirror), so windings and handedness stay; with `keep`
// nothing moves. `scale` multiplies positions and translations.
#pragma once
#include "gltf_math.h"

struct AxesMapping {
  bool zUp = true;
  double scale = 1.0;

  void Point(const double in[3], double out[3]) const {
    double moved[3];
    Direction(in, moved);
    for (int k = 0; k < 3; ++k) out[k] = moved[k] * scale;
  }
  void Direction(const double in[3], double out[3]) const {
    const double x = in[0], y = in[1], z = in[2];
    if (zUp) {
      out[0] = z;
      out[1] = x;
      out[2] = y;
    } else {
      out[0] = x;
      out[1] = y;
      out[2] = z;
    }
  }
  // A rigid transform [R | t] in glTF space to ours: P R P^T and scale P t.
  Affine Rigid(const Affine& m) const {
    Affine out;
    for (int c = 0; c < 3; ++c) {
      double column[3] = {m.m[0][c], m.m[1][c], m.m[2][c]};
      double moved[3];
      Direction(column, moved);
      for (int r = 0; r < 3; ++r) out.m[r][c] = moved[r];
    }
    // Columns are mapped (P R); the rows follow (P R P^T) by the same cycle.
    Affine rows = out;
    for (int r = 0; r < 3; ++r) {
      double row[3] = {out.m[r][0], out.m[r][1], out.m[r][2]};
      double moved[3];
      Direction(row, moved);
      for (int c = 0; c < 3; ++c) rows.m[r][c] = moved[c];
    }
    const double t[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
    double moved[3];
    Point(t, moved);
    for (int r = 0; r < 3; ++r) rows.m[r][3] = moved[r];
    return rows;
  }
};
