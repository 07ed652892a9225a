#pragma once
// The arc-length decimation and the single corner-cutting step shared by the
// closed contours (PolyLoop3 in 3-D, Polygon2 in the plane). Internal to
// their .cpp files; the vector type only needs -, * (by Real), + and Length().

#include <cstddef>
#include <vector>

namespace xgm {
namespace contour {

// Longest edge of the closed contour, the closing edge included; 0 when empty.
template <class Real, class Vec>
Real LongestClosedEdge(const std::vector<Vec>& vPoints)
{
    Real fLongest = Real(0);
    const size_t n = vPoints.size();
    for (size_t i = 0; i < n; ++i) {
        const Real fLength = (vPoints[(i + 1) % n] - vPoints[i]).Length();
        if (fLength > fLongest) {
            fLongest = fLength;
        }
    }
    return fLongest;
}

// Repeated passes that keep vertex 0 and then a vertex only once the length
// walked since the last kept one exceeds half the longest edge of the original
// contour; ends after a pass that drops nothing. The closing edge is not walked.
template <class Real, class Vec>
void DecimateByArcLength(std::vector<Vec>& vPoints)
{
    if (vPoints.empty()) {
        return;
    }
    const Real fHalfLongest = LongestClosedEdge<Real>(vPoints) * Real(0.5);
    std::vector<Vec> vKept;
    bool bRemoved = true;
    while (bRemoved) {
        bRemoved = false;
        vKept.clear();
        vKept.push_back(vPoints[0]);
        Real fWalked = Real(0);
        for (size_t i = 1; i < vPoints.size(); ++i) {
            fWalked += (vPoints[i] - vPoints[i - 1]).Length();
            if (fWalked > fHalfLongest) {
                vKept.push_back(vPoints[i]);
                fWalked = Real(0);
            } else {
                bRemoved = true;
            }
        }
        vPoints.swap(vKept);
    }
}

// One Chaikin step on the closed contour: two points around every vertex, at
// the quarter points of its two edges, starting with vertex 1 and ending with
// vertex 0.
template <class Real, class Vec>
void CutCornersOnce(std::vector<Vec>& vPoints)
{
    const size_t n = vPoints.size();
    if (n == 0) {
        return;
    }
    std::vector<Vec> vCut;
    vCut.reserve(2 * n);
    for (size_t k = 1; k <= n; ++k) {
        const Vec& vPrev = vPoints[k - 1];
        const Vec& vCorner = vPoints[k % n];
        const Vec& vNext = vPoints[(k + 1) % n];
        vCut.push_back(vPrev * Real(0.25) + vCorner * Real(0.75));
        vCut.push_back(vCorner * Real(0.75) + vNext * Real(0.25));
    }
    vPoints.swap(vCut);
}

}  // namespace contour
}  // namespace xgm
