#pragma once
// Distance from a ray to a solid oriented box.

#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Ray3.h"

namespace Wm4 {

template <class Real>
class DistRay3Box3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    DistRay3Box3(const Ray3<Real>& rkRay, const Box3<Real>& rkBox);

    const Ray3<Real>& GetRay() const { return m_kRay; }
    const Box3<Real>& GetBox() const { return m_kBox; }

    // Get and GetSquared run the query; the accessors below report its last run.
    // 0 when the ray meets the box.
    Real Get();
    Real GetSquared();

    // Closest point 0 lies on the ray, closest point 1 in the box. When the ray
    // meets the box they coincide at one of the shared points.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    // Closest point 0 = Origin + t * Direction with t >= 0.
    Real GetRayParameter() const { return m_fRayParameter; }

private:
    Ray3<Real> m_kRay;
    Box3<Real> m_kBox;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fRayParameter = Real(0);
};

extern template class DistRay3Box3<float>;
extern template class DistRay3Box3<double>;

typedef DistRay3Box3<float> DistRay3Box3f;
typedef DistRay3Box3<double> DistRay3Box3d;

}  // namespace Wm4
