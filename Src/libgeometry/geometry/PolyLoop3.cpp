/*
 * Implements a closed 3-D vertex loop in which the edge from the last vertex back to the first is
 * implied. Neighbours, bounds and reversal are worked out here, while the centroid, the moves, the
 * smoothing and the nearest-point search pass m_vVertices to the contour templates. Nothing is
 * cached, so edits and queries may be mixed in any order.
 */
#include "geometry/PolyLoop3.h"

#include <algorithm>

#include "geometry/ClosedContourNearest.h"
#include "geometry/ClosedContourSmoothing.h"
#include "geometry/ContourTransforms.h"
#include "geometry/GeometryQueries.h"
#include "wm4/Wm4DistVector3Segment3.h"

namespace xgm {

template <class Real>
void PolyLoop3<Real>::GetNeighbours(unsigned i, int& nPrev, int& nNext) const
{
    const int n = static_cast<int>(m_vVertices.size());
    const int nIndex = static_cast<int>(i);
    if (n == 0) {
        // Outside the contract (the caller keeps i below the count); answer
        // "no neighbour" rather than divide by zero.
        nPrev = nNext = -1;
        return;
    }
    // Index 0 is split off because 0 - 1 would give the invalid id -1 instead of the last vertex.
    // With n = 5, vertex 0 gets 4 and 1, and vertex 4 gets 3 and (4 + 1) % 5 = 0.
    if (nIndex == 0) {
        nPrev = n - 1;
        nNext = 1;
    } else {
        nPrev = nIndex - 1;
        nNext = (nIndex + 1) % n;
    }
}

template <class Real>
unsigned PolyLoop3<Real>::AppendVertex(const Vector& v)
{
    m_vVertices.push_back(v);
    return static_cast<unsigned>(m_vVertices.size() - 1);
}

template <class Real>
Wm4::AxisAlignedBox3<Real> PolyLoop3<Real>::GetBounds() const
{
    const Real fMax = Wm4::Math<Real>::MAX_REAL;
    if (m_vVertices.empty()) {
        return Wm4::AxisAlignedBox3<Real>(fMax, -fMax, fMax, -fMax, fMax, -fMax);
    }
    const Vector& v0 = m_vVertices[0];
    // Seeding from vertex 0 lets the loop begin at 1 and gives a single vertex a box of zero size.
    Wm4::AxisAlignedBox3<Real> box(v0[0], v0[0], v0[1], v0[1], v0[2], v0[2]);
    for (size_t i = 1; i < m_vVertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (m_vVertices[i][k] < box.Min[k]) {
                box.Min[k] = m_vVertices[i][k];
            }
            if (m_vVertices[i][k] > box.Max[k]) {
                box.Max[k] = m_vVertices[i][k];
            }
        }
    }
    return box;
}

template <class Real>
typename PolyLoop3<Real>::Vector PolyLoop3<Real>::GetCentroid() const
{
    return contour::Centroid<Real>(m_vVertices);
}

template <class Real>
void PolyLoop3<Real>::Reverse()
{
    std::reverse(m_vVertices.begin(), m_vVertices.end());
}

template <class Real>
void PolyLoop3<Real>::Translate(Real dx, Real dy, Real dz)
{
    contour::Translate(m_vVertices, Vector(dx, dy, dz));
}

template <class Real>
void PolyLoop3<Real>::Scale(Real sx, Real sy, Real sz, const Vector& vCenter)
{
    contour::Scale(m_vVertices, sx, sy, sz, vCenter);
}

template <class Real>
void PolyLoop3<Real>::Rotate(const Wm4::Matrix3<Real>& M, const Vector& vCenter)
{
    contour::Rotate(m_vVertices, M, vCenter);
}

template <class Real>
void PolyLoop3<Real>::Smooth()
{
    // Thinning has to come first: run after the cut, it could drop points the cut had just made.
    contour::DecimateByArcLength<Real>(m_vVertices);
    contour::CutCornersOnce<Real>(m_vVertices);
}

template <class Real>
Real PolyLoop3<Real>::FindNearestPoint(const Vector& q, Vector* pNearest) const
{
    return contour::NearestOnClosedEdges<Real>(m_vVertices, q, pNearest,
                                               [](const Vector& a, const Vector& b, const Vector& p) {
                                                   Wm4::DistVector3Segment3<Real> query(p, MakeSegment3(a, b));
                                                   // The query fills in its closest points while
                                                   // computing the distance, so this call must precede
                                                   // GetClosestPoint1, the point on the segment.
                                                   query.GetSquared();
                                                   return query.GetClosestPoint1();
                                               });
}

template class PolyLoop3<float>;
template class PolyLoop3<double>;

}  // namespace xgm
