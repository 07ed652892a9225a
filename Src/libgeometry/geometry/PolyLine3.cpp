/*
 * Edits and measures an open curve stored as a vertex list, in which vertices i and i + 1 bound
 * segment i and nothing joins the last vertex to the first. Centroid, rigid moves, scaling and
 * corner cutting are passed on to the contour helpers, while smoothing, resampling and the
 * nearest-point search are done here. The editing methods change the stored vertices in place, so
 * indices held by a caller may name other points after a reversal, resampling or subdivision.
 */
#include "geometry/PolyLine3.h"

#include <algorithm>
#include <climits>

#include "base/DebugAssert.h"
#include "geometry/ClosedContourSmoothing.h"
#include "geometry/ContourTransforms.h"
#include "wm4/Wm4Math.h"

namespace xgm {

namespace {

// Segments not longer than this count as a point.
template <class Real>
Real DegenerateLength();
template <>
float DegenerateLength<float>()
{
    return 1e-6f;
}
template <>
double DegenerateLength<double>()
{
    return 1e-12;
}

}  // namespace

template <class Real>
void PolyLine3<Real>::GetNeighbours(unsigned i, int& nPrev, int& nNext) const
{
    const size_t n = m_vVertices.size();
    // -1 marks a missing neighbour, so callers must test for it before indexing. A single vertex
    // gets -1 on both sides.
    nPrev = i == 0 ? -1 : static_cast<int>(i) - 1;
    nNext = static_cast<size_t>(i) + 1 >= n ? -1 : static_cast<int>(i) + 1;
}

template <class Real>
unsigned PolyLine3<Real>::AppendVertex(const Vector& v)
{
    m_vVertices.push_back(v);
    return static_cast<unsigned>(m_vVertices.size() - 1);
}

template <class Real>
Real PolyLine3<Real>::AverageSegmentLength() const
{
    const size_t n = m_vVertices.size();
    if (n < 2) {
        return Real(0);
    }
    Real fSum = Real(0);
    for (size_t i = 0; i + 1 < n; ++i) {
        fSum += (m_vVertices[i + 1] - m_vVertices[i]).Length();
    }
    return fSum / static_cast<Real>(n - 1);
}

template <class Real>
void PolyLine3<Real>::GetBounds(Wm4::AxisAlignedBox3<Real>& box) const
{
    const Real fMax = Wm4::Math<Real>::MAX_REAL;
    if (m_vVertices.empty()) {
        // An inverted box, Min above Max on each axis, so growing it by a point with min and max
        // yields just that point.
        box = Wm4::AxisAlignedBox3<Real>(fMax, -fMax, fMax, -fMax, fMax, -fMax);
        return;
    }
    const Vector& v0 = m_vVertices[0];
    box = Wm4::AxisAlignedBox3<Real>(v0[0], v0[0], v0[1], v0[1], v0[2], v0[2]);
    for (size_t i = 1; i < m_vVertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], m_vVertices[i][k]);
            box.Max[k] = std::max(box.Max[k], m_vVertices[i][k]);
        }
    }
}

template <class Real>
typename PolyLine3<Real>::Vector PolyLine3<Real>::GetCentroid() const
{
    return contour::Centroid<Real>(m_vVertices);
}

template <class Real>
void PolyLine3<Real>::Reverse()
{
    std::reverse(m_vVertices.begin(), m_vVertices.end());
}

template <class Real>
void PolyLine3<Real>::Translate(Real dx, Real dy, Real dz)
{
    contour::Translate(m_vVertices, Vector(dx, dy, dz));
}

template <class Real>
void PolyLine3<Real>::Scale(Real sx, Real sy, Real sz, const Vector& vCenter)
{
    contour::Scale(m_vVertices, sx, sy, sz, vCenter);
}

template <class Real>
void PolyLine3<Real>::Rotate(const Wm4::Matrix3<Real>& M, const Vector& vCenter)
{
    contour::Rotate(m_vVertices, M, vCenter);
}

template <class Real>
void PolyLine3<Real>::Smooth(Real fAlpha, unsigned nFirst, unsigned nEndSkip)
{
    const size_t n = m_vVertices.size();
    // Both neighbours must exist: never below 1, never at or past n - 1.
    const size_t nBegin = std::max<size_t>(nFirst, 1);
    // The comparison comes first because the unsigned subtraction would wrap for a short curve.
    // With n = 10 and nEndSkip = 3 the end is 7, so vertex 6 is the last one moved.
    const size_t nEnd = n > std::max<size_t>(nEndSkip, 1) ? n - std::max<size_t>(nEndSkip, 1) : 0;
    for (size_t i = nBegin; i < nEnd; ++i) {
        // Works in place, so vertex i - 1 may already be smoothed and the result depends on the
        // direction of the walk. Heights 0, 4, 0, 0 with fAlpha 0.5 give 2 for vertex 1 and then
        // 0.5 for vertex 2.
        m_vVertices[i] = m_vVertices[i] * (Real(1) - fAlpha) +
                         (m_vVertices[i - 1] + m_vVertices[i + 1]) * (fAlpha * Real(0.5));
    }
}

template <class Real>
void PolyLine3<Real>::Resample(Real fSpacing)
{
    const size_t n = m_vVertices.size();
    if (n == 0) {
        return;
    }
    // Written as a negation so that a NaN spacing is turned away along with zero and negative
    // ones; the curve stays unchanged.
    if (!(fSpacing > Real(0))) {
        lgASSERT(fSpacing > 0);
        return;
    }
    std::vector<Real> vLengths(n);
    vLengths[0] = Real(0);
    for (size_t i = 1; i < n; ++i) {
        vLengths[i] = vLengths[i - 1] + (m_vVertices[i] - m_vVertices[i - 1]).Length();
    }
    const Real fTotal = vLengths[n - 1];
    const Real fCount = fTotal / fSpacing;
    // Must come before the cast, since converting an out-of-range value to unsigned is undefined.
    // The negated form also stops infinity and NaN.
    if (!(fCount < static_cast<Real>(UINT_MAX))) {
        lgASSERT(fCount < static_cast<Real>(UINT_MAX));
        return;
    }
    // Rounds down, and the step is then stretched to fit the curve. Length 10 with spacing 3 gives
    // m = 3, steps of 3.33 and 4 points. A spacing longer than the curve gives m = 0, which leaves
    // just the two end points.
    const unsigned m = static_cast<unsigned>(fCount);

    std::vector<Vector> vNew;
    vNew.reserve(static_cast<size_t>(m) + 1);
    vNew.push_back(m_vVertices[0]);
    if (m > 0) {
        const Real fStep = fTotal / static_cast<Real>(m);
        // The targets grow with k, so the search goes on from the last segment
        // found: the same smallest j with t <= L[j] as a search from 0.
        size_t j = 0;
        for (unsigned k = 1; k < m; ++k) {
            const Real t = static_cast<Real>(k) * fStep;
            // The bound on j keeps the search inside the table if rounding pushes t past the total
            // length.
            while (j + 1 < n && t > vLengths[j]) {
                ++j;
            }
            if (j == 0) {
                j = 1;
            }
            const Real fSpan = vLengths[j] - vLengths[j - 1];
            // Blends by arc length within the segment: for lengths 2 and 6 at its ends, t = 5
            // gives a = 0.75. The test avoids dividing by zero where vertices coincide.
            const Real a = fSpan > Real(0) ? (t - vLengths[j - 1]) / fSpan : Real(0);
            vNew.push_back(m_vVertices[j] * a + m_vVertices[j - 1] * (Real(1) - a));
        }
    }
    // The loop stops before k = m, so the last vertex is copied exactly and carries no rounding
    // error.
    vNew.push_back(m_vVertices[n - 1]);
    m_vVertices.swap(vNew);
}

template <class Real>
void PolyLine3<Real>::ChaikinSubdivideLoop()
{
    contour::DecimateByArcLength<Real>(m_vVertices);
    // Cuts the corners of whatever vertices the previous step leaves, so the order of the two
    // calls matters.
    contour::CutCornersOnce<Real>(m_vVertices);
}

// Returns the squared distance, not the distance. With fewer than two vertices there is no
// segment: the result is MAX_REAL, the segment index is -1 and pNearest is left untouched.
template <class Real>
Real PolyLine3<Real>::FindNearestPoint(const Vector& q, Vector* pNearest, int* pSegment) const
{
    const size_t n = m_vVertices.size();
    Real fBest = Wm4::Math<Real>::MAX_REAL;
    int nBest = -1;
    Vector vBest;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vector& a = m_vVertices[i];
        const Vector d = m_vVertices[i + 1] - a;
        const Real fLength = d.Length();
        Vector vClosest = a;
        if (fLength > DegenerateLength<Real>()) {
            // d is not unit length, hence the squared length. For a = (0, 0, 0), d = (4, 0, 0) and
            // q = (6, 3, 0), t = 24 / 16 = 1.5 is clamped to 1, the closest point is (4, 0, 0) and
            // the squared distance is 13. A degenerate segment skips this and uses its start
            // point.
            Real t = (q - a).Dot(d) / (fLength * fLength);
            t = std::min(Real(1), std::max(Real(0), t));
            vClosest = a + d * t;
        }
        const Real fDistance = (q - vClosest).SquaredLength();
        // The first segment is accepted whatever its distance, so a curve with a segment always
        // reports one. On a tie the earlier segment stays.
        if (nBest < 0 || fDistance < fBest) {
            fBest = fDistance;
            nBest = static_cast<int>(i);
            vBest = vClosest;
        }
    }
    if (pNearest != nullptr && nBest >= 0) {
        *pNearest = vBest;
    }
    if (pSegment != nullptr) {
        *pSegment = nBest;
    }
    return fBest;
}

// DegenerateLength has a definition for these two types only, so another Real would need its own
// specialisation as well as a line here.
template class PolyLine3<float>;
template class PolyLine3<double>;

}  // namespace xgm
