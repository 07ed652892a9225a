/*
 * Each distance call converts the stored line and ray to Wild Magic 5 types, runs its query, and
 * caches the closest points and parameters for the accessors.
 */
#include "wm4/Wm4DistLine3Ray3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistLine3Ray3<Real>::DistLine3Ray3(const Line3<Real>& rkLine, const Ray3<Real>& rkRay) : m_kLine(rkLine), m_kRay(rkRay)
{
}

template <class Real>
Real DistLine3Ray3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistLine3Ray3<Real>::GetSquared()
{
    // The query keeps pointers to its arguments, so the line and the ray must be named locals that
    // outlive it.
    const Wm5::Line3<Real> kLine(Wm5Bridge::ToWm5(m_kLine.Origin), Wm5Bridge::ToWm5(m_kLine.Direction));
    const Wm5::Ray3<Real> kRay(Wm5Bridge::ToWm5(m_kRay.Origin), Wm5Bridge::ToWm5(m_kRay.Direction));
    Wm5::DistLine3Ray3<Real> kQuery(kLine, kRay);
    const Real fSqrDistance = kQuery.GetSquared();
    // GetSquared has to run first, since it is the call that computes these results.
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());
    m_fLineParameter = kQuery.GetLineParameter();
    m_fRayParameter = kQuery.GetRayParameter();
    return fSqrDistance;
}

template class DistLine3Ray3<float>;
template class DistLine3Ray3<double>;

}  // namespace Wm4
