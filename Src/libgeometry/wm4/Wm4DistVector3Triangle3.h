#pragma once
// Distance from a point to a solid triangle.

#include "wm4/Wm4Triangle3.h"

namespace Wm4 {

// A triangle of zero area (collinear or coincident corners) can give a
// non-finite distance and barycentric coordinates, as in Wild Magic; callers that
// search for the nearest triangle skip non-finite results.
template <class Real>
class DistVector3Triangle3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistVector3Triangle3(const Vector3<Real>& rkVector, const Triangle3<Real>& rkTriangle);

    const Vector3<Real>& GetVector() const { return m_kVector; }
    const Triangle3<Real>& GetTriangle() const { return m_kTriangle; }

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 is the point itself, closest point 1 the nearest triangle point.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 1 = sum over i of GetTriangleBary(i) * V[i]; each in [0, 1], summing to 1.
    Real GetTriangleBary(int i) const { return m_afTriangleBary[i]; }

private:
    Vector3<Real> m_kVector;
    Triangle3<Real> m_kTriangle;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_afTriangleBary[3] = {Real(0), Real(0), Real(0)};
};

extern template class DistVector3Triangle3<float>;
extern template class DistVector3Triangle3<double>;

typedef DistVector3Triangle3<float> DistVector3Triangle3f;
typedef DistVector3Triangle3<double> DistVector3Triangle3d;

}  // namespace Wm4
