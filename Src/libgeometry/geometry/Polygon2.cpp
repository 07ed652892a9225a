/*
 * Implements a closed planar polygon: cross sums for area and orientation, a winding count for
 * containment, overlap tests, smoothing, lookup by arc length and a text form. The closed queries
 * wrap the index with % n, while the arc-length code treats the same list as an open chain.
 * PointAtArcLengthParameter builds its table when first needed, and edits leave that table as it
 * is. Intersects builds on GetBounds, GetInteriorPoint and Contains before it compares edges. Read
 * and Write switch the stream to the classic locale and put the old one back on return.
 */
#include "geometry/Polygon2.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <iterator>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

#include "base/DebugAssert.h"
#include "geometry/ClosedContourNearest.h"
#include "geometry/ClosedContourSmoothing.h"

namespace xgm {

namespace {

// Orientation of c against the line a -> b in double: positive when c lies to
// the left.
template <class Real>
double Orientation(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b, const Wm4::Vector2<Real>& c)
{
    // Casting the first operand makes the subtraction itself run in double, so float coordinates
    // lose nothing to float rounding here. For a = (0, 0), b = (2, 0), c = (1, 1) the result is 2
    // * 1 - 0 * 1 = 2, so c is to the left.
    const double fAbx = static_cast<double>(b[0]) - a[0], fAby = static_cast<double>(b[1]) - a[1];
    const double fAcx = static_cast<double>(c[0]) - a[0], fAcy = static_cast<double>(c[1]) - a[1];
    return fAbx * fAcy - fAby * fAcx;
}

// True when the segments a0-a1 and b0-b1 cross at a single point interior to
// both (each one's ends strictly on opposite sides of the other's line).
// Touching and collinear overlaps are left to the containment tests.
template <class Real>
bool SegmentsCross(const Wm4::Vector2<Real>& a0, const Wm4::Vector2<Real>& a1, const Wm4::Vector2<Real>& b0,
                   const Wm4::Vector2<Real>& b1)
{
    const double fB0 = Orientation(a0, a1, b0), fB1 = Orientation(a0, a1, b1);
    // A zero orientation, an end exactly on the other line, fails both strict pairs and so counts
    // as no crossing.
    if (!((fB0 > 0.0 && fB1 < 0.0) || (fB0 < 0.0 && fB1 > 0.0))) {
        return false;
    }
    // So far b0-b1 is known to straddle the endless line through a0-a1; the same test with the
    // roles swapped confirms that the crossing lies within a0-a1 too.
    const double fA0 = Orientation(b0, b1, a0), fA1 = Orientation(b0, b1, a1);
    return (fA0 > 0.0 && fA1 < 0.0) || (fA0 < 0.0 && fA1 > 0.0);
}

template <class Real>
Wm4::AxisAlignedBox2<Real> SegmentBounds(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b)
{
    // The box constructor takes minimum and maximum x, then minimum and maximum y. The ends are
    // sorted per axis because an edge may run in either direction, and BoxesOverlap2 relies on Min
    // not exceeding Max.
    return Wm4::AxisAlignedBox2<Real>(a[0] < b[0] ? a[0] : b[0], a[0] < b[0] ? b[0] : a[0],
                                      a[1] < b[1] ? a[1] : b[1], a[1] < b[1] ? b[1] : a[1]);
}

template <class Real>
bool BoxContainsPoint(const Wm4::AxisAlignedBox2<Real>& box, const Wm4::Vector2<Real>& p)
{
    return box.Min[0] <= p[0] && p[0] <= box.Max[0] && box.Min[1] <= p[1] && p[1] <= box.Max[1];
}

// Closest point to p on the segment a-b: p projected onto the line, clamped.
template <class Real>
Wm4::Vector2<Real> ClosestOnSegment(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b,
                                    const Wm4::Vector2<Real>& p)
{
    const Wm4::Vector2<Real> vEdge = b - a;
    const Real fLengthSquared = vEdge.SquaredLength();
    // An edge of zero length would divide by zero below. Writing the test as a negation also sends
    // a NaN length here.
    if (!(fLengthSquared > Real(0))) {
        return a;
    }
    // t is the position along the edge, 0 at a and 1 at b. For a = (0, 0), b = (4, 0), p = (6, 3)
    // it is 24 / 16 = 1.5, clamped to 1, so the closest point is b.
    Real t = (p - a).Dot(vEdge) / fLengthSquared;
    if (t < Real(0)) {
        t = Real(0);
    } else if (t > Real(1)) {
        t = Real(1);
    }
    return a + vEdge * t;
}

}  // namespace

template <class Real>
bool BoxesOverlap2(const Wm4::AxisAlignedBox2<Real>& a, const Wm4::AxisAlignedBox2<Real>& b)
{
    for (int k = 0; k < 2; ++k) {
        if (a.Min[k] > b.Max[k] || b.Min[k] > a.Max[k]) {
            return false;
        }
    }
    return true;
}

// ---- Construction ------------------------------------------------------------------------------------

// The bucket width is the single-precision 0.05 in both twins.
template <class Real>
Polygon2<Real>::Polygon2() : m_fArcLength(Wm4::Math<Real>::MAX_REAL), m_fBucketWidth(Real(0))
{
}

// Copies the vertices but builds no table: the largest value in m_fArcLength is one of the marks
// by which PointAtArcLengthParameter knows that the table is still to be built.
template <class Real>
Polygon2<Real>::Polygon2(const std::vector<Vector>& vVertices)
    : m_vVertices(vVertices), m_fArcLength(Wm4::Math<Real>::MAX_REAL), m_fBucketWidth(Real(0))
{
}

template <class Real>
unsigned Polygon2<Real>::AppendVertex(const Vector& v)
{
    m_vVertices.push_back(v);
    return static_cast<unsigned>(m_vVertices.size() - 1);
}

// ---- Queries ---------------------------------------------------------------------------------------

template <class Real>
Real Polygon2<Real>::SignedArea() const
{
    const size_t n = m_vVertices.size();
    Real fSum = Real(0);
    // With no vertices the body does not run, so % n cannot divide by zero. The square (0, 0), (1,
    // 0), (1, 1), (0, 1) gives the terms 0, 1, 1, 0 and an area of 1; in the opposite order it
    // gives -1.
    for (size_t i = 0; i < n; ++i) {
        const Vector& a = m_vVertices[i];
        const Vector& b = m_vVertices[(i + 1) % n];
        fSum += a[0] * b[1] - b[0] * a[1];
    }
    return Real(0.5) * fSum;
}

template <class Real>
bool Polygon2<Real>::IsClockwise() const
{
    const size_t nVertices = m_vVertices.size();
    lgASSERT(nVertices > 2);
    if (nVertices == 0) {
        return false;
    }
    Real fSum = Real(0);
    for (size_t i = 0; i < nVertices; ++i) {
        const Vector& a = m_vVertices[i];
        const Vector& b = m_vVertices[(i + 1) % nVertices];
        fSum += a[0] * b[1] - b[0] * a[1];
    }
    // A sum of exactly zero is not clockwise, so IsCounterClockwise answers true for it. One or
    // two vertices end up here, since their terms cancel.
    return fSum < Real(0);
}

template <class Real>
typename Polygon2<Real>::Vector Polygon2<Real>::Centroid(Real* pArea) const
{
    const size_t n = m_vVertices.size();
    Real fCrossSum = Real(0), fX = Real(0), fY = Real(0);
    for (size_t i = 0; i < n; ++i) {
        const Vector& a = m_vVertices[i];
        const Vector& b = m_vVertices[(i + 1) % n];
        // Twice the signed area of the triangle formed by the origin and this edge. It weights the
        // edge's share of the centroid, so parts outside the polygon cancel out.
        const Real fCross = a[0] * b[1] - b[0] * a[1];
        fCrossSum += fCross;
        fX += (a[0] + b[0]) * fCross;
        fY += (a[1] + b[1]) * fCross;
    }
    const Real fArea = Real(0.5) * fCrossSum;
    if (pArea != nullptr) {
        *pArea = fArea;
    }
    // Each triangle's centroid is (a + b) / 3 and its area fCross / 2, hence the division by 6.
    // For the square (0, 0), (2, 0), (2, 2), (0, 2), fArea is 4 and fX is 16 + 8 = 24, so x = 24 /
    // 24 = 1. Clockwise order flips both signs and leaves the point unchanged.
    const Real fSixArea = Real(6) * fArea;
    return Vector(fX / fSixArea, fY / fSixArea);
}

template <class Real>
typename Polygon2<Real>::Vector Polygon2<Real>::VertexCentroid() const
{
    if (m_vVertices.empty()) {
        return Vector(Real(0), Real(0));
    }
    double fX = 0.0, fY = 0.0;
    for (const Vector& v : m_vVertices) {
        fX += v[0];
        fY += v[1];
    }
    const double fCount = static_cast<double>(m_vVertices.size());
    return Vector(static_cast<Real>(fX / fCount), static_cast<Real>(fY / fCount));
}

template <class Real>
Wm4::AxisAlignedBox2<Real> Polygon2<Real>::GetBounds() const
{
    if (m_vVertices.empty()) {
        // Unlike the 3-D curves, which return an inverted box, an empty polygon looks the same
        // here as a single vertex at the origin. Callers that need the difference must ask
        // IsEmpty.
        return Wm4::AxisAlignedBox2<Real>(Real(0), Real(0), Real(0), Real(0));
    }
    Wm4::AxisAlignedBox2<Real> box(m_vVertices[0][0], m_vVertices[0][0], m_vVertices[0][1], m_vVertices[0][1]);
    for (const Vector& v : m_vVertices) {
        for (int k = 0; k < 2; ++k) {
            if (v[k] < box.Min[k]) {
                box.Min[k] = v[k];
            }
            if (v[k] > box.Max[k]) {
                box.Max[k] = v[k];
            }
        }
    }
    return box;
}

template <class Real>
bool Polygon2<Real>::Contains(const Vector& p) const
{
    const size_t n = m_vVertices.size();
    if (n == 0) {
        return false;
    }
    int nWinding = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector& a = m_vVertices[i];
        const Vector& b = m_vVertices[(i + 1) % n];
        // Positive when p lies to the left of a -> b. Upward edges with p on their left add one
        // and downward edges with p on their right subtract one, which counts the crossings of a
        // ray from p towards positive x.
        const Real fSide = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
        // Using <= at one end and > at the other gives a vertex level with p to one of the two
        // edges of an upward or downward run, so it isn't counted twice. Horizontal edges count
        // for nothing.
        if (a[1] <= p[1]) {
            if (b[1] > p[1] && fSide > Real(0)) {
                ++nWinding;
            }
        } else if (b[1] <= p[1] && fSide < Real(0)) {
            --nWinding;
        }
    }
    // Testing for non-zero rather than positive makes both orientations work: a point inside a
    // clockwise square has winding -1.
    return nWinding != 0;
}

template <class Real>
typename Polygon2<Real>::Vector Polygon2<Real>::GetInteriorPoint() const
{
    const size_t n = m_vVertices.size();
    if (n == 3) {
        // 1/3 rounded to the polygon's precision.
        return (m_vVertices[0] + m_vVertices[1] + m_vVertices[2]) * (Real(1) / Real(3));
    }
    // The first vertex distinct from vertex 0, never the last one.
    const Real fTolerance = Wm4::Math<Real>::EPSILON;
    size_t k = 1;
    // The tolerance is compared with a squared distance. Stopping at k + 1 == n leaves at least
    // one later vertex for the angle search; zero, one or two vertices skip the loop and take the
    // fallback below.
    while (k + 1 < n && (m_vVertices[k] - m_vVertices[0]).SquaredLength() < fTolerance) {
        ++k;
    }
    if (k + 1 >= n) {
        lgASSERT(false);
        return VertexCentroid();
    }
    // The corner is measured at vertex k: u points back to vertex 0 and w to the candidate j. For
    // the square (0, 0), (2, 0), (2, 2), (0, 2), k is 1 and j = 2 gives 90 degrees, so the
    // midpoint (1, 1) is tried.
    Vector u = m_vVertices[0] - m_vVertices[k];
    u.Normalize();
    for (size_t j = k + 1; j < n; ++j) {
        Vector w = m_vVertices[j] - m_vVertices[k];
        w.Normalize();
        const Real fDegrees = Wm4::ACos(u.Dot(w)) * Wm4::Math<Real>::RAD_TO_DEG;
        // Angles near 0 or 180 degrees put the three vertices almost on one line, where the
        // midpoint would fall on or very near an edge.
        if (fDegrees >= Real(20) && fDegrees <= Real(160)) {
            const Vector vMid = (m_vVertices[0] + m_vVertices[j]) * Real(0.5);
            // In a concave polygon the line from vertex 0 to vertex j may run outside, so a good
            // angle alone is not enough.
            if (Contains(vMid)) {
                return vMid;
            }
        }
    }
    return VertexCentroid();
}

template <class Real>
Real Polygon2<Real>::MaxVertexDistance(const Vector& p) const
{
    Real fMax = Real(0);
    for (const Vector& v : m_vVertices) {
        const Real fDistance = (v - p).Length();
        if (fDistance > fMax) {
            fMax = fDistance;
        }
    }
    return fMax;
}

template <class Real>
Real Polygon2<Real>::MinVertexDistance(const Vector& p) const
{
    // Without this the starting value, the largest of the type, would be returned as a distance.
    if (m_vVertices.empty()) {
        return Real(0);
    }
    Real fMin = Wm4::Math<Real>::MAX_REAL;
    for (const Vector& v : m_vVertices) {
        const Real fDistance = (v - p).Length();
        if (fDistance < fMin) {
            fMin = fDistance;
        }
    }
    return fMin;
}

template <class Real>
Real Polygon2<Real>::DistanceSquared(const Vector& p, Vector* pClosest) const
{
    return contour::NearestOnClosedEdges<Real>(m_vVertices, p, pClosest, ClosestOnSegment<Real>);
}

template <class Real>
bool Polygon2<Real>::Intersects(const Polygon2& other) const
{
    const std::vector<Vector>& vOther = other.m_vVertices;
    if (m_vVertices.size() < 3 || vOther.size() < 3) {
        return false;
    }
    // The tests run from cheap to costly: boxes, one interior point, the vertices of both
    // polygons, and last the edge pairs.
    const Wm4::AxisAlignedBox2<Real> box = GetBounds();
    const Wm4::AxisAlignedBox2<Real> otherBox = other.GetBounds();
    if (!BoxesOverlap2(box, otherBox)) {
        return false;
    }
    // Catches polygons with the same outline: their vertices lie on each other's boundary, where
    // Contains depends on the side, and their edges don't cross strictly.
    if (other.Contains(GetInteriorPoint())) {
        return true;
    }
    for (const Vector& v : m_vVertices) {
        // The box comparison spares the full walk of Contains and can't change the answer, as a
        // point outside the box has winding 0.
        if (BoxContainsPoint(otherBox, v) && other.Contains(v)) {
            return true;
        }
    }
    for (const Vector& v : vOther) {
        if (BoxContainsPoint(box, v) && Contains(v)) {
            return true;
        }
    }
    // Contours can overlap with no vertex of either inside the other (two bars
    // laid across each other); then some pair of edges crosses.
    const size_t n = m_vVertices.size(), m = vOther.size();
    // For example, a bar over x 0 to 10, y 4 to 6 and one over x 1 to 2, y 0 to 10 pass the
    // earlier tests undecided: the first bar's interior point is (5, 5), outside the second. The
    // edge y = 4 crossing x = 1 settles it.
    for (size_t i = 0; i < n; ++i) {
        const Vector& a0 = m_vVertices[i];
        const Vector& a1 = m_vVertices[(i + 1) % n];
        const Wm4::AxisAlignedBox2<Real> edgeBox = SegmentBounds(a0, a1);
        // An edge clear of the other polygon's box can't meet its edges, so the whole inner loop
        // is skipped.
        if (!BoxesOverlap2(edgeBox, otherBox)) {
            continue;
        }
        for (size_t j = 0; j < m; ++j) {
            const Vector& b0 = vOther[j];
            const Vector& b1 = vOther[(j + 1) % m];
            if (BoxesOverlap2(edgeBox, SegmentBounds(b0, b1)) && SegmentsCross(a0, a1, b0, b1)) {
                return true;
            }
        }
    }
    return false;
}

// ---- Edits -----------------------------------------------------------------------------------------

template <class Real>
void Polygon2<Real>::Translate(Real dx, Real dy)
{
    for (Vector& v : m_vVertices) {
        v[0] += dx;
        v[1] += dy;
    }
}

template <class Real>
void Polygon2<Real>::Scale(Real sx, Real sy, const Vector& vCenter)
{
    // Unequal factors change each edge's share of the total length, yet an arc-length table
    // already built keeps its old parameters. Factors of opposite sign reverse the orientation.
    for (Vector& v : m_vVertices) {
        v[0] = (v[0] - vCenter[0]) * sx + vCenter[0];
        v[1] = (v[1] - vCenter[1]) * sy + vCenter[1];
    }
}

template <class Real>
void Polygon2<Real>::Rotate(const Matrix& M)
{
    for (Vector& v : m_vVertices) {
        // Both coordinates are saved first because v[0] is overwritten before v[1] is computed.
        // The turn is about the origin: M = { 0, -1, 1, 0 } takes (1, 0) to (0, 1).
        const Real x = v[0], y = v[1];
        v[0] = M[0] * x + M[1] * y;
        v[1] = M[2] * x + M[3] * y;
    }
}

template <class Real>
void Polygon2<Real>::Reverse()
{
    // Flips the sign of SignedArea and makes the former last vertex the new vertex 0, the start of
    // the open chain.
    std::reverse(m_vVertices.begin(), m_vVertices.end());
}

template <class Real>
void Polygon2<Real>::Smooth(Real fAlpha, int nIterations, bool bPreserveShape)
{
    if (bPreserveShape) {
        lgASSERT(!bPreserveShape);
    }
    const size_t n = m_vVertices.size();
    if (n == 0) {
        return;
    }
    std::vector<Vector> vScratch(n);
    for (int nPass = 0; nPass < nIterations; ++nPass) {
        for (size_t k = 0; k < n; ++k) {
            // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at k
            // = 0.
            const Vector& vPrev = m_vVertices[(k + n - 1) % n];
            const Vector& vNext = m_vVertices[(k + 1) % n];
            // With fAlpha 0.5, corner (0, 0) of the square with side 2 has neighbours averaging
            // (1, 1) and moves to (0.5, 0.5).
            vScratch[k] = m_vVertices[k] * (Real(1) - fAlpha) + ((vPrev + vNext) * Real(0.5)) * fAlpha;
        }
        // The swap happens after a full pass, so no vertex sees a neighbour already moved. The old
        // positions become the next scratch buffer and are overwritten.
        m_vVertices.swap(vScratch);
    }
}

template <class Real>
void Polygon2<Real>::SmoothResample()
{
    contour::DecimateByArcLength<Real>(m_vVertices);
    contour::CutCornersOnce<Real>(m_vVertices);
}

// ---- Arc length ------------------------------------------------------------------------------------

namespace {

// Twenty intervals of 0.05 cover 0 to 1, and one more entry holds the last vertex.
constexpr int kBucketCount = 21;

// Each pair "x y" takes at least four bytes after the count: a separator and a
// digit for each number.
constexpr std::streamoff kMinBytesPerPair = 4;

// The stream's number punctuation is the C locale's while it lives.
class ClassicLocaleScope
{
public:
    // imbue returns the locale it replaces, so one call both switches the stream and saves what
    // the destructor restores. The stream is held by reference and must outlive this object.
    explicit ClassicLocaleScope(std::ios& stream) : m_Stream(stream), m_Old(stream.imbue(std::locale::classic())) {}
    ~ClassicLocaleScope() { m_Stream.imbue(m_Old); }
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    std::ios& m_Stream;
    std::locale m_Old;
};

// Bytes from the read position to the end of the stream, or -1 when the
// stream cannot tell (not seekable). The position is left where it was.
std::streamoff RemainingBytes(std::istream& in)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) {
        // Clears failbit alone. A count that ends exactly at the end of the stream sets eofbit,
        // which makes tellg fail; Read then falls back to an empty rest, so a lone "0" still reads
        // as an empty polygon.
        in.clear(in.rdstate() & ~std::ios::failbit);
        return -1;
    }
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (end == std::istream::pos_type(-1) || !in) {
        in.clear(in.rdstate() & ~std::ios::failbit);
        in.seekg(here);
        return -1;
    }
    return static_cast<std::streamoff>(end - here);
}

}  // namespace

template <class Real>
Real Polygon2<Real>::ArcLength() const
{
    Real fSum = Real(0);
    // Written as i + 1 < size() because size() - 1 would wrap to a huge value for an empty list.
    for (size_t i = 0; i + 1 < m_vVertices.size(); ++i) {
        fSum += (m_vVertices[i + 1] - m_vVertices[i]).Length();
    }
    return fSum;
}

template <class Real>
void Polygon2<Real>::BuildArcLengthTable()
{
    const size_t n = m_vVertices.size();
    const Real L = ArcLength();
    m_fArcLength = L;
    m_vParameters.assign(n, Real(0));
    // Needs at least one vertex; the caller builds the table for two or more. Setting the last
    // parameter to 1 directly keeps rounding in s / L from leaving the chain's end short of 1.
    m_vParameters[n - 1] = Real(1);
    m_vBuckets.assign(kBucketCount, 0);
    m_fBucketWidth = static_cast<Real>(0.05f);

    Real s = Real(0);
    int b = 0;
    for (size_t j = 1; j + 1 < n; ++j) {
        s += (m_vVertices[j] - m_vVertices[j - 1]).Length();
        // A chain of zero (or overflowing) length has no arc-length
        // parameter to speak of.
        Real fParameter = Real(0);
        // A NaN ratio fails the >= test and leaves 0, which keeps the cast to a bucket index
        // defined. The min absorbs a running sum that rounding has pushed past L.
        if (std::isfinite(L) && L > Real(0) && s / L >= Real(0)) {
            fParameter = std::min(Real(1), s / L);
        }
        m_vParameters[j] = fParameter;
        const int m = std::min(kBucketCount - 1, static_cast<int>(m_vParameters[j] / m_fBucketWidth));
        // A bucket records the first vertex whose parameter falls in it, and skipped buckets
        // repeat the previous entry. For vertices at x = 0, 3.2 and 10 the parameters are 0, 0.32
        // and 1: buckets 0 to 5 hold 0, bucket 6 holds 1, buckets 7 to 19 repeat 1 and bucket 20
        // holds 2.
        if (m > b) {
            for (int k = b + 1; k < m; ++k) {
                m_vBuckets[k] = m_vBuckets[b];
            }
            m_vBuckets[m] = static_cast<int>(j);
            b = m;
        }
    }
    for (int k = b + 1; k < kBucketCount - 1; ++k) {
        m_vBuckets[k] = m_vBuckets[b];
    }
    m_vBuckets[kBucketCount - 1] = static_cast<int>(n - 1);
}

template <class Real>
typename Polygon2<Real>::Vector Polygon2<Real>::PointAtArcLengthParameter(Real t)
{
    if (m_vParameters.empty() || m_vBuckets.empty() || m_fArcLength == Wm4::Math<Real>::MAX_REAL) {
        // The table needs a segment; fewer vertices answer directly.
        if (m_vVertices.size() < 2) {
            return m_vVertices.empty() ? Vector(Real(0), Real(0)) : m_vVertices[0];
        }
        BuildArcLengthTable();
    }
    // The argument order matters: max(0, t) yields 0 for a NaN t, so the index computed below
    // stays in range.
    t = std::min(Real(1), std::max(Real(0), t));
    const int nLast = static_cast<int>(m_vParameters.size()) - 1;
    const int nBucket = std::min(kBucketCount - 1, static_cast<int>(t / m_fBucketWidth));
    int i = std::min(m_vBuckets[nBucket], nLast);
    // Stops at the first vertex whose parameter reaches t, and the step back then gives the
    // segment's start. With the parameters 0, 0.32, 1 and t = 0.66, bucket 13 starts at 1, the
    // walk ends at 2 and the segment is 1.
    while (i < nLast && t > m_vParameters[i]) {
        ++i;
    }
    if (i > 0) {
        --i;
    }
    // The table may be older than the vertex list (see the header).
    if (static_cast<size_t>(i) + 1 >= m_vVertices.size()) {
        return m_vVertices.empty() ? Vector(Real(0), Real(0)) : m_vVertices.back();
    }
    const Real d = m_vParameters[i + 1] - m_vParameters[i];
    // Repeated vertices have almost equal parameters, so the segment's start is used instead of
    // dividing by nearly zero. For t = 0.66 between 0.32 and 1, f is 0.34 / 0.68 = 0.5, which
    // gives x = 6.6 between 3.2 and 10.
    const Real f = std::fabs(d) > Real(1e-5) ? (t - m_vParameters[i]) / d : Real(0);
    const Vector& a = m_vVertices[i];
    const Vector& b = m_vVertices[i + 1];
    return Vector((Real(1) - f) * a[0] + f * b[0], (Real(1) - f) * a[1] + f * b[1]);
}

// ---- Text form -------------------------------------------------------------------------------------

template <class Real>
bool Polygon2<Real>::Read(std::istream& in)
{
    if (in.fail()) {
        return false;
    }
    ClassicLocaleScope locale(in);
    unsigned nCount = 0;
    if (!(in >> nCount)) {
        return false;
    }
    // The count is checked against the bytes that are actually there before
    // the vertex list is sized by it. A stream that cannot tell its length is
    // read to its end first.
    std::istream* pSource = &in;
    std::istringstream rest;
    std::streamoff nRemaining = RemainingBytes(in);
    if (nRemaining < 0) {
        // Takes the characters straight from the buffer, whitespace included, so the byte count
        // below is exact. This uses up the input to its end.
        std::string sRest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nRemaining = static_cast<std::streamoff>(sRest.size());
        rest.str(sRest);
        rest.imbue(std::locale::classic());
        pSource = &rest;
    }
    // Dividing the bytes avoids a product that might overflow. After the count in "3\n0 0\n1 0\n0
    // 1\n" 13 bytes remain, and 13 / 4 = 3 accepts 3 pairs but would refuse 4.
    if (static_cast<std::streamoff>(nCount) > nRemaining / kMinBytesPerPair) {
        in.setstate(std::ios::failbit);
        return false;
    }
    m_vVertices.assign(nCount, Vector(Real(0), Real(0)));
    for (unsigned i = 0; i < nCount; ++i) {
        Real x = Real(0), y = Real(0);
        if (!(*pSource >> x >> y)) {
            // The pair may have come from the buffered copy, so the failure is set on the caller's
            // stream explicitly.
            in.setstate(std::ios::failbit);
            return false;
        }
        m_vVertices[i] = Vector(x, y);
    }
    return true;
}

template <class Real>
bool Polygon2<Real>::Read(std::ifstream& in)
{
    if (in.fail()) {
        return false;
    }
    // The cast selects the istream overload; without it this function would call itself. A
    // successful read leaves the file open, and so does the early return for a stream that had
    // already failed.
    const bool bRead = Read(static_cast<std::istream&>(in));
    if (!bRead && in.is_open()) {
        in.close();
    }
    return bRead;
}

template <class Real>
bool Polygon2<Real>::Write(std::ostream& out) const
{
    if (out.fail()) {
        return false;
    }
    ClassicLocaleScope locale(out);
    out << m_vVertices.size() << "\n";
    for (const Vector& v : m_vVertices) {
        // The precision is the stream's own: at the default six digits 0.1234567 is written as
        // 0.123457, so a caller who needs exact values back must raise it first.
        out << v[0] << " " << v[1] << "\n";
    }
    return out.good();
}

template class Polygon2<float>;
template class Polygon2<double>;

// BoxesOverlap2 is a free template, so instantiating the class doesn't cover it and it needs its
// own lines to match the header's extern declarations.
template bool BoxesOverlap2<float>(const Wm4::AxisAlignedBox2<float>&, const Wm4::AxisAlignedBox2<float>&);
template bool BoxesOverlap2<double>(const Wm4::AxisAlignedBox2<double>&, const Wm4::AxisAlignedBox2<double>&);

}  // namespace xgm
