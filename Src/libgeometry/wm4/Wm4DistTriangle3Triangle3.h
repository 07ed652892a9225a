#pragma once
// Distance between two solid triangles.

#include "wm4/Wm4Triangle3.h"

namespace Wm4 {

template <class Real>
class DistTriangle3Triangle3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistTriangle3Triangle3(const Triangle3<Real>& rkTriangle0, const Triangle3<Real>& rkTriangle1);

    const Triangle3<Real>& GetTriangle0() const { return m_kTriangle0; }
    const Triangle3<Real>& GetTriangle1() const { return m_kTriangle1; }

    // Get and GetSquared run the query; the accessors below report its last run.
    // 0 when the triangles meet.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the first triangle, closest point 1 on the second.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point k = sum over i of GetTriangleBaryk(i) * V_k[i].
    Real GetTriangleBary0(int i) const { return m_afTriangleBary0[i]; }
    Real GetTriangleBary1(int i) const { return m_afTriangleBary1[i]; }

private:
    Triangle3<Real> m_kTriangle0, m_kTriangle1;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_afTriangleBary0[3] = {Real(0), Real(0), Real(0)};
    Real m_afTriangleBary1[3] = {Real(0), Real(0), Real(0)};
};

extern template class DistTriangle3Triangle3<float>;
extern template class DistTriangle3Triangle3<double>;

typedef DistTriangle3Triangle3<float> DistTriangle3Triangle3f;
typedef DistTriangle3Triangle3<double> DistTriangle3Triangle3d;

}  // namespace Wm4
