#pragma once
// The nearest-point search over the edges of a closed contour, shared by
// PolyLoop3 (3-D) and Polygon2 (the plane). Internal to their .cpp files.

#include <cstddef>
#include <vector>

#include "wm4/Wm4Math.h"

namespace xgm {
namespace contour {

// Smallest squared distance from q to the contour's edges, the edge from the
// last point back to the first included; fnClosest(a, b, q) gives the point of
// edge a-b closest to q. A strictly closer edge replaces an earlier one. The
// nearest point goes to *pNearest when given; the largest value of the type
// (and *pNearest untouched) for fewer than two points.
template <class Real, class Vec, class ClosestFn>
Real NearestOnClosedEdges(const std::vector<Vec>& vPoints, const Vec& q, Vec* pNearest, ClosestFn fnClosest)
{
    Real fBest = Wm4::Math<Real>::MAX_REAL;
    const size_t n = vPoints.size();
    if (n < 2) {
        return fBest;
    }
    Vec vBest;
    bool bFound = false;
    for (size_t i = 0; i < n; ++i) {
        const Vec vClosest = fnClosest(vPoints[i], vPoints[(i + 1) % n], q);
        const Real fDistance = (q - vClosest).SquaredLength();
        if (fDistance < fBest) {
            fBest = fDistance;
            vBest = vClosest;
            bFound = true;
        }
    }
    if (pNearest != nullptr && bFound) {
        *pNearest = vBest;
    }
    return fBest;
}

}  // namespace contour
}  // namespace xgm
