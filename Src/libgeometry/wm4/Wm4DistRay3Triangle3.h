#pragma once
// Distance from a ray to a solid triangle.

#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Triangle3.h"

namespace Wm4 {

template <class Real>
class DistRay3Triangle3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistRay3Triangle3(const Ray3<Real>& rkRay, const Triangle3<Real>& rkTriangle);

    const Ray3<Real>& GetRay() const { return m_kRay; }
    const Triangle3<Real>& GetTriangle() const { return m_kTriangle; }

    // Get and GetSquared run the query; the accessors below report its last run.
    // 0 when the ray meets the triangle.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the ray, closest point 1 on the triangle.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 0 = Origin + t * Direction with t >= 0.
    Real GetRayParameter() const { return m_fRayParameter; }
    // Closest point 1 = sum over i of GetTriangleBary(i) * V[i].
    Real GetTriangleBary(int i) const { return m_afTriangleBary[i]; }

private:
    Ray3<Real> m_kRay;
    Triangle3<Real> m_kTriangle;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fRayParameter = Real(0);
    Real m_afTriangleBary[3] = {Real(0), Real(0), Real(0)};
};

extern template class DistRay3Triangle3<float>;
extern template class DistRay3Triangle3<double>;

typedef DistRay3Triangle3<float> DistRay3Triangle3f;
typedef DistRay3Triangle3<double> DistRay3Triangle3d;

}  // namespace Wm4
