/*
 * Converts the points to Wild Magic 5 vectors, has its query build the hull once, and keeps only
 * the dimension and the indices, so nothing of the query outlives the constructor.
 */
#include "wm4/Wm4ConvexHull2.h"

#include "Wm5ConvexHull2.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
ConvexHull2<Real>::ConvexHull2(const std::vector<Vector2<Real>>& vPoints, Real fEpsilon)
{
    if (vPoints.empty()) {
        return;
    }
    std::vector<Wm5::Vector2<Real>> vInput;
    vInput.reserve(vPoints.size());
    for (const Vector2<Real>& p : vPoints) {
        vInput.push_back(Wm5Bridge::ToWm5(p));
    }
    // The query only reads the points while it is built (not their owner).
    Wm5::ConvexHull2<Real> kHull(int(vInput.size()), vInput.data(), fEpsilon, false, Wm5::Query::QT_REAL);
    m_iDimension = kHull.GetDimension();
    if (m_iDimension == 2) {
        const int* piIndices = kHull.GetIndices();
        // A planar hull's simplices are its edges, and a closed polygon has as many edges as
        // corners, so a square yields 4 indices.
        m_vIndices.assign(piIndices, piIndices + kHull.GetNumSimplices());
    } else if (m_iDimension == 1) {
        const int* piIndices = kHull.GetIndices();
        if (piIndices != nullptr) {
            m_vIndices.assign(piIndices, piIndices + 2);
        }
    }
}

template class ConvexHull2<float>;
template class ConvexHull2<double>;

}  // namespace Wm4
