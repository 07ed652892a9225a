#pragma once
// Intersection of two solid triangles.

#include "wm4/Wm4Triangle3.h"

namespace Wm4 {

// Find reports where two triangles meet: a segment (two points) where they
// cross, one point where they only touch at a point. Coplanar triangles that
// overlap (touching counts) intersect when coplanar intersections are
// reported, with no points. Corners within a small tolerance (relative to the
// coordinates' size) of the other plane count as on it. A triangle without
// area meets nothing. Never aborts on degenerate input.
template <class Real>
class IntrTriangle3Triangle3
{
public:
    // Copies both triangles; the query does not refer back to the caller's values.
    IntrTriangle3Triangle3(const Triangle3<Real>& rkTriangle0, const Triangle3<Real>& rkTriangle1);

    const Triangle3<Real>& GetTriangle0() const { return m_kTriangle0; }
    const Triangle3<Real>& GetTriangle1() const { return m_kTriangle1; }

    // On by default; off makes coplanar triangles never intersect.
    bool ReportCoplanarIntersections = true;

    // Whether the triangles meet.
    bool Test();
    // The same, also computing the intersection set.
    bool Find();

    // 0 to 2 after Find.
    int GetQuantity() const { return m_iQuantity; }
    const Vector3<Real>& GetPoint(int i) const { return m_akPoint[i]; }
    // After Find: the triangles lie in one plane.
    bool IsCoplanar() const { return m_bCoplanar; }

private:
    Triangle3<Real> m_kTriangle0, m_kTriangle1;
    int m_iQuantity = 0;
    bool m_bCoplanar = false;
    Vector3<Real> m_akPoint[6];
};

extern template class IntrTriangle3Triangle3<float>;
extern template class IntrTriangle3Triangle3<double>;

typedef IntrTriangle3Triangle3<float> IntrTriangle3Triangle3f;
typedef IntrTriangle3Triangle3<double> IntrTriangle3Triangle3d;

}  // namespace Wm4
