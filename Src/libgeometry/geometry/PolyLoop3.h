#pragma once
// A closed polygon in 3-D: vertices in loop order, the last one joined back to
// the first. Holds boundary loops, cut curves and sketched contours; moves them
// rigidly and smooths them. Vertices may repeat and the loop may be empty.

#include <vector>

#include "geometry/IPolyCurve.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class Real>
class PolyLoop3 : public IPolyCurve
{
public:
    typedef Wm4::Vector3<Real> Vector;

    PolyLoop3() = default;
    PolyLoop3(const PolyLoop3& other) = default;
    PolyLoop3& operator=(const PolyLoop3& other) = default;
    ~PolyLoop3() = default;

    // For i = 0: n - 1 and 1; otherwise i - 1 and (i + 1) mod n. Needs i < n and n >= 2.
    void GetNeighbours(unsigned i, int& nPrev, int& nNext) const override;

    // No range checks on indices.
    Vector& GetVertex(unsigned i) { return m_vVertices[i]; }
    const Vector& GetVertex(unsigned i) const { return m_vVertices[i]; }
    void SetVertex(unsigned i, const Vector& v) { m_vVertices[i] = v; }
    // Returns the new vertex's index.
    unsigned AppendVertex(const Vector& v);
    void SetVertices(const std::vector<Vector>& vVertices) { m_vVertices = vVertices; }
    const std::vector<Vector>& GetVertices() const { return m_vVertices; }
    unsigned GetVertexCount() const { return static_cast<unsigned>(m_vVertices.size()); }
    bool IsEmpty() const { return m_vVertices.empty(); }
    void Clear() { m_vVertices.clear(); }

    // Box of the vertices; the empty box (minima at the type's largest value,
    // maxima at its negative) for an empty loop.
    Wm4::AxisAlignedBox3<Real> GetBounds() const;
    // Mean of the vertices; (MAX, MAX, MAX) of the type for an empty loop.
    Vector GetCentroid() const;

    void Reverse();
    void Translate(Real dx, Real dy, Real dz);
    // p -> c + (p - c) scaled per axis.
    void Scale(Real sx, Real sy, Real sz, const Vector& vCenter);
    // p -> c + M (p - c), M row-major acting on column vectors.
    void Rotate(const Wm4::Matrix3<Real>& M, const Vector& vCenter);

    // Drops vertices until every kept stretch of the loop is longer than half
    // its longest edge, then cuts every corner once (twice as many points).
    void Smooth();

    // Smallest squared distance from q to the loop's edges, the closing edge
    // included; the nearest point goes to *pNearest when given. The largest
    // value of the type (and *pNearest untouched) for fewer than two vertices.
    Real FindNearestPoint(const Vector& q, Vector* pNearest = nullptr) const;

private:
    std::vector<Vector> m_vVertices;
};

typedef PolyLoop3<float> PolyLoop3f;
typedef PolyLoop3<double> PolyLoop3d;

extern template class PolyLoop3<float>;
extern template class PolyLoop3<double>;

}  // namespace xgm
