#pragma once
// Minimum-area oriented rectangle around a planar point set (rotating
// calipers over the convex hull). The hull is built with the given epsilon
// in real arithmetic. Collinear points give a box of zero extent across
// their line; coincident points (or one) a box of zero extents; no points
// the default box.

#include <vector>

#include "wm4/Wm4Box2.h"

namespace Wm4 {

template <class Real>
Box2<Real> MinBox2(const std::vector<Vector2<Real>>& vPoints, Real fEpsilon);

extern template Box2<float> MinBox2<float>(const std::vector<Vector2<float>>&, float);
extern template Box2<double> MinBox2<double>(const std::vector<Vector2<double>>&, double);

}  // namespace Wm4
