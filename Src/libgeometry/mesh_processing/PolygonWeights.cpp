/*
 * Turns a point and a polygon into one weight per vertex. The public ComputeWeights passes the
 * stored kind to the private overload, which zero-fills the result and hands it to the routine of
 * that kind. Three of these routines write raw weights and end in NormalizeWeights, whose false
 * result is how a failed kind is reported; the nearest-vertex kind writes its final weights
 * directly. ComputeWeightsWithFallback builds on those results. The methods that compute weights
 * are const and keep their working data in locals, so a computation changes nothing but the
 * caller's vector.
 */
#include "mesh_processing/PolygonWeights.h"

#include <algorithm>
#include <cmath>

namespace xgm {

namespace {

struct Vec2d
{
    double x, y;
};

template <class Real>
Vec2d ToVec2d(const Wm4::Vector2<Real>& v)
{
    return Vec2d{static_cast<double>(v[0]), static_cast<double>(v[1])};
}

// Below this a distance counts as 0 in the nearest-vertex kind.
template <class Real>
Real NearestTolerance();
template <>
float NearestTolerance<float>()
{
    return 1e-6f;
}
template <>
double NearestTolerance<double>()
{
    return 1e-12;
}

}  // namespace

template <class Real>
PolygonWeights<Real>::PolygonWeights() : m_eWeightType(MeanValueTangent), m_bClampNegative(false)
{
}

template <class Real>
void PolygonWeights<Real>::Clear()
{
    m_vPolygon.clear();
    m_eWeightType = MeanValueTangent;
    m_bClampNegative = false;
}

template <class Real>
bool PolygonWeights<Real>::ComputeWeights(const Point& vPoint, std::vector<Real>& vWeights) const
{
    return ComputeWeights(m_eWeightType, vPoint, vWeights);
}

template <class Real>
void PolygonWeights<Real>::ComputeWeightsWithFallback(const Point& vPoint, std::vector<Real>& vWeights,
                                                      int eFallbackType) const
{
    // The second call runs when the first one fails, and it zero-fills the vector again, so
    // nothing of the failed attempt remains in the result.
    if (ComputeWeights(m_eWeightType, vPoint, vWeights) || ComputeWeights(eFallbackType, vPoint, vWeights)) {
        return;
    }
    const size_t n = m_vPolygon.size();
    vWeights.assign(n, n == 0 ? Real(0) : Real(1) / static_cast<Real>(n));
}

template <class Real>
bool PolygonWeights<Real>::NormalizeWeights(std::vector<Real>& vWeights) const
{
    // With a vector longer than the polygon, the extra entries are neither summed nor divided;
    // with a shorter one, the missing vertices are ignored.
    const size_t n = std::min(vWeights.size(), m_vPolygon.size());
    Real fSum = 0;
    for (size_t i = 0; i < n; ++i) {
        // Clamping comes before the sum so that the remaining weights still add up to 1: -0.5, 1,
        // 1 becomes 0, 1, 1 and then 0, 0.5, 0.5.
        if (m_bClampNegative && vWeights[i] < 0) {
            vWeights[i] = 0;
        }
        fSum += vWeights[i];
    }
    if (!std::isfinite(fSum)) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        vWeights[i] /= fSum;
        // A sum of 0 passes the test above and is caught here, because 0/0 is NaN and w/0 is
        // infinite. On this return the entries before i are already divided, so the vector is of
        // no use after false.
        if (!std::isfinite(vWeights[i])) {
            return false;
        }
    }
    return true;
}

template <class Real>
bool PolygonWeights<Real>::ComputeWeights(int eType, const Point& vPoint, std::vector<Real>& vWeights) const
{
    vWeights.assign(m_vPolygon.size(), Real(0));
    // The routines below rely on at least one vertex: they take indices modulo n, and the nearest
    // kind writes to entry 0 even if its loop never ran.
    if (m_vPolygon.empty()) {
        return true;
    }
    switch (eType) {
    case MeanValueTangent:
        return MeanValueTangentWeights(vPoint, vWeights);
    case MeanValue:
        return MeanValueWeights(vPoint, vWeights);
    case NearestVertex:
        return NearestVertexWeights(vPoint, vWeights);
    default:
        return InverseDistanceWeights(vPoint, vWeights);
    }
}

template <class Real>
bool PolygonWeights<Real>::MeanValueTangentWeights(const Point& vPoint, std::vector<Real>& vWeights) const
{
    const size_t n = m_vPolygon.size();
    const Vec2d p = ToVec2d(vPoint);
    // Unit direction from p to vertex i and the distance (both 0 on the vertex).
    std::vector<Vec2d> vDir(n);
    std::vector<double> vDist(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2d v = ToVec2d(m_vPolygon[i]);
        const double dx = v.x - p.x, dy = v.y - p.y;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r <= 1e-12) {
            vDir[i] = Vec2d{0.0, 0.0};
            vDist[i] = 0.0;
        } else {
            vDir[i] = Vec2d{dx / r, dy / r};
            vDist[i] = r;
        }
    }
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // hence the clamp. The result lies between 0 and pi and carries no sign.
    auto Angle = [&](size_t a, size_t b) {
        const double d = vDir[a].x * vDir[b].x + vDir[a].y * vDir[b].y;
        return std::acos(std::max(-1.0, std::min(1.0, d)));
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t iPrev = (i + n - 1) % n, iNext = (i + 1) % n;
        // At the centre of a square each angle is 90 degrees, so each weight is (1 + 1) / r and
        // normalises to 0.25. On a vertex the direction is 0, the angles beside it become 90
        // degrees and w is 2 / 0, infinite, which makes NormalizeWeights return false. Adding n
        // before subtracting 1 keeps the unsigned index from wrapping at i = 0.
        const double w = (std::tan(Angle(i, iNext) / 2.0) + std::tan(Angle(iPrev, i) / 2.0)) / vDist[i];
        vWeights[i] = static_cast<Real>(static_cast<float>(w));
    }
    return NormalizeWeights(vWeights);
}

template <class Real>
bool PolygonWeights<Real>::MeanValueWeights(const Point& vPoint, std::vector<Real>& vWeights) const
{
    const size_t n = m_vPolygon.size();
    const double px = static_cast<double>(vPoint[0]), py = static_cast<double>(vPoint[1]);
    const double fOnEdgeArea = static_cast<double>(1e-6f);
    std::vector<double> r(n), A(n), D(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t iNext = (i + 1) % n;
        const Vec2d vi = ToVec2d(m_vPolygon[i]), vn = ToVec2d(m_vPolygon[iNext]);
        const double sx = vi.x - px, sy = vi.y - py;
        const double snx = vn.x - px, sny = vn.y - py;
        r[i] = std::sqrt(sx * sx + sy * sy);
        // Signed area of the triangle (p, vertex i, vertex i+1), positive when these run
        // counter-clockwise. D is the dot product of the two directions from p.
        A[i] = ((vi.x * vn.y - vi.y * vn.x) - (px * vn.y - py * vn.x) + (px * vi.y - py * vi.x)) * 0.5;
        D[i] = sx * snx + sy * sny;
        // On a vertex the other entries are still 0 from the fill, so this one ends as exactly 1.
        // Leaving here also avoids dividing by r[i] in the second loop.
        if (std::fabs(r[i]) < 1e-7) {
            vWeights[i] = 1;
            return NormalizeWeights(vWeights);
        }
        // Almost no area means p is on the line through the edge, and a negative dot product means
        // it lies between the two ends. Each end is weighted by the distance to the other: with
        // r[i] = 1 and rNext = 3, vertex i gets 0.75 and the next one 0.25.
        if (std::fabs(A[i]) < fOnEdgeArea && D[i] < 0.0) {
            const double rNext = std::sqrt(snx * snx + sny * sny);
            vWeights[iNext] = static_cast<Real>(r[i] / (r[i] + rNext));
            vWeights[i] = static_cast<Real>(rNext / (r[i] + rNext));
            return NormalizeWeights(vWeights);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t iPrev = (i + n - 1) % n, iNext = (i + 1) % n;
        double w = 0.0;
        // A triangle with almost no area is left out, since dividing by it would swamp the other
        // terms. At the centre of a counter-clockwise square of side 2, r is sqrt(2), D is 0 and A
        // is 1, so each w is 2 * sqrt(2) and normalises to 0.25.
        if (std::fabs(A[iPrev]) > 1e-6) {
            w += (r[iPrev] - D[iPrev] / r[i]) / A[iPrev];
        }
        if (std::fabs(A[i]) > 1e-6) {
            w += (r[iNext] - D[i] / r[i]) / A[i];
        }
        vWeights[i] = std::isfinite(w) ? static_cast<Real>(w) : Real(0);
    }
    return NormalizeWeights(vWeights);
}

template <class Real>
bool PolygonWeights<Real>::InverseDistanceWeights(const Point& vPoint, std::vector<Real>& vWeights) const
{
    const Vec2d p = ToVec2d(vPoint);
    for (size_t i = 0; i < m_vPolygon.size(); ++i) {
        const Vec2d v = ToVec2d(m_vPolygon[i]);
        double d = std::sqrt((v.x - p.x) * (v.x - p.x) + (v.y - p.y) * (v.y - p.y));
        if (d <= 1e-12) {
            d = 0.0;
        }
        // The added constant keeps the weight finite on a vertex, where it is 100000. A vertex at
        // distance 1 still gets about 1, so the result there is close to 1 but not exact.
        vWeights[i] = static_cast<Real>(1.0 / (d * d + 1e-5));
    }
    return NormalizeWeights(vWeights);
}

template <class Real>
bool PolygonWeights<Real>::NearestVertexWeights(const Point& vPoint, std::vector<Real>& vWeights) const
{
    size_t nBest = 0;
    Real fBest = 0;
    for (size_t i = 0; i < m_vPolygon.size(); ++i) {
        Real d = (m_vPolygon[i] - vPoint).Length();
        // Vertices within the tolerance all count as distance 0, so the strict comparison below
        // picks the first of them and rounding noise does not decide.
        if (d <= NearestTolerance<Real>()) {
            d = 0;
        }
        if (i == 0 || d < fBest) {
            nBest = i;
            fBest = d;
        }
    }
    vWeights[nBest] = 1;
    return true;
}

// The header declares these two instantiations extern, so the member bodies are emitted here;
// another Real type needs its own line here to link.
template class PolygonWeights<float>;
template class PolygonWeights<double>;

}  // namespace xgm
