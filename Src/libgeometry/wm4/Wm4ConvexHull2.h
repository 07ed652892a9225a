#pragma once
// Convex hull of a planar point set.

#include <vector>

#include "wm4/Wm4Vector2.h"

namespace Wm4 {

// The hull is computed once, at construction, in real arithmetic with the
// given relative epsilon (points closer to a hull edge than that count as on
// it and are left out).
template <class Real>
class ConvexHull2
{
public:
    ConvexHull2(const std::vector<Vector2<Real>>& vPoints, Real fEpsilon);

    // 0 for no or coincident points, 1 for collinear points, 2 otherwise.
    int GetDimension() const { return m_iDimension; }
    // With dimension 2: the indices of the hull's corners into the given
    // points, counter-clockwise. With dimension 1: the two end points.
    const std::vector<int>& GetIndices() const { return m_vIndices; }

private:
    int m_iDimension = 0;
    std::vector<int> m_vIndices;
};

}  // namespace Wm4
