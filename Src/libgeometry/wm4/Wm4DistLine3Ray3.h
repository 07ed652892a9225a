#pragma once
// Distance between an infinite line and a ray.

#include "wm4/Wm4Line3.h"
#include "wm4/Wm4Ray3.h"

namespace Wm4 {

template <class Real>
class DistLine3Ray3
{
public:
    // Copies both objects.
    DistLine3Ray3(const Line3<Real>& rkLine, const Ray3<Real>& rkRay);

    // Get and GetSquared run the query; the accessors below report its last run.
    Real Get();
    Real GetSquared();

    // Closest point 0 = line.Origin + (line parameter) * line.Direction;
    // closest point 1 = ray.Origin + (ray parameter) * ray.Direction, ray parameter >= 0.
    const Vector3<Real>& GetClosestPoint0() const { return m_kClosestPoint0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_kClosestPoint1; }
    Real GetLineParameter() const { return m_fLineParameter; }
    Real GetRayParameter() const { return m_fRayParameter; }

private:
    Line3<Real> m_kLine;
    Ray3<Real> m_kRay;
    Vector3<Real> m_kClosestPoint0, m_kClosestPoint1;
    Real m_fLineParameter = Real(0);
    Real m_fRayParameter = Real(0);
};

extern template class DistLine3Ray3<float>;
extern template class DistLine3Ray3<double>;

typedef DistLine3Ray3<float> DistLine3Ray3f;
typedef DistLine3Ray3<double> DistLine3Ray3d;

}  // namespace Wm4
