#pragma once
// An open polyline in 3-D: vertices in order, segment i joining vertex i and
// vertex i + 1. Slice outlines, curve handles and hair curves are held in it;
// it measures, moves, smooths, resamples and answers nearest-point queries.
// Its closed counterpart is PolyLoop3.
//
// The float polyline keeps coordinates and running sums in float; the double
// one computes in double throughout.

#include <vector>

#include "geometry/IPolyCurve.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class Real>
class PolyLine3 : public IPolyCurve
{
public:
    typedef Wm4::Vector3<Real> Vector;

    PolyLine3() = default;
    PolyLine3(const PolyLine3& other) = default;
    PolyLine3& operator=(const PolyLine3& other) = default;
    ~PolyLine3() = default;

    // Previous index i - 1 and next index i + 1, each -1 (the invalid id) where
    // the line ends: vertex 0 has no previous one, the last vertex (a single
    // vertex included) no next one.
    void GetNeighbours(unsigned i, int& nPrev, int& nNext) const override;

    std::vector<Vector>& GetVertices() { return m_vVertices; }
    const std::vector<Vector>& GetVertices() const { return m_vVertices; }
    unsigned VertexCount() const { return static_cast<unsigned>(m_vVertices.size()); }
    bool IsEmpty() const { return m_vVertices.empty(); }
    // No range checks on indices.
    Vector& GetVertex(unsigned i) { return m_vVertices[i]; }
    const Vector& GetVertex(unsigned i) const { return m_vVertices[i]; }
    void SetVertex(unsigned i, const Vector& v) { m_vVertices[i] = v; }
    // Returns the new vertex's index.
    unsigned AppendVertex(const Vector& v);
    void Clear() { m_vVertices.clear(); }

    // Total length over the segment count; 0 with fewer than two vertices.
    Real AverageSegmentLength() const;
    // Box of the vertices; the empty box (minima at the type's largest value,
    // maxima at its negative) for an empty polyline.
    void GetBounds(Wm4::AxisAlignedBox3<Real>& box) const;
    // Mean of the vertices; (MAX, MAX, MAX) of the type for an empty polyline.
    Vector GetCentroid() const;

    void Reverse();
    void Translate(Real dx, Real dy, Real dz);
    // p -> c + (p - c) scaled per axis.
    void Scale(Real sx, Real sy, Real sz, const Vector& vCenter);
    // p -> c + M (p - c), M row-major acting on column vectors.
    void Rotate(const Wm4::Matrix3<Real>& M, const Vector& vCenter);

    // One sweep, in place and in increasing order, over the vertices from
    // nFirst up to n - nEndSkip - 1: v[i] -> (1 - alpha) v[i] + alpha (v[i-1] +
    // v[i+1]) / 2, each vertex seeing its predecessor already moved. Callers
    // keep nFirst and nEndSkip at least 1; the sweep never touches vertex 0 or
    // the last vertex whatever they pass.
    void Smooth(Real fAlpha, unsigned nFirst, unsigned nEndSkip);
    // Replaces the vertices by m + 1 points evenly spaced by arc length, m the
    // total length over fSpacing truncated; both ends are kept exactly, and m 0
    // leaves the two ends (a single vertex becomes two copies of it). Nothing
    // for an empty polyline or a spacing that is not positive.
    void Resample(Real fSpacing);
    // Treats the vertices as a closed loop: drops vertices until every kept
    // stretch is longer than half the longest edge (the closing edge
    // included), then cuts every corner once (two points per vertex, starting
    // with the cuts around vertex 1).
    void ChaikinSubdivideLoop();

    // Smallest squared distance from q to the segments (a segment not longer
    // than 1e-6, or 1e-12 for double, counts as its first vertex; the first
    // segment wins ties). The closest point goes to *pNearest and the segment
    // index to *pSegment when given. With fewer than two vertices: the type's
    // largest value, *pNearest untouched and *pSegment -1.
    Real FindNearestPoint(const Vector& q, Vector* pNearest = nullptr, int* pSegment = nullptr) const;

private:
    std::vector<Vector> m_vVertices;
};

typedef PolyLine3<float> PolyLine3f;
typedef PolyLine3<double> PolyLine3d;

extern template class PolyLine3<float>;
extern template class PolyLine3<double>;

}  // namespace xgm
