#pragma once
// 3-D convex hull of a point set, computed once at construction: in double
// precision with exact predicates, so that many points on one face or one
// sphere give a valid hull, and a scan's face group of tens of thousands of
// points takes milliseconds. Dimension 3 gives the hull's triangles as
// indices into the points, three per triangle, wound outwards (the lowest
// index stands for repeated points); lower dimensions (points within the
// epsilon, relative to their extent, of a plane, a line or one position)
// give none.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class ConvexHull3
{
public:
    ConvexHull3(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon);

    int GetDimension() const { return m_iDimension; }
    int GetNumTriangles() const { return int(m_vIndices.size() / 3); }
    const std::vector<int>& GetIndices() const { return m_vIndices; }

private:
    int m_iDimension = 0;
    std::vector<int> m_vIndices;
};

extern template class ConvexHull3<float>;
extern template class ConvexHull3<double>;

}  // namespace Wm4
