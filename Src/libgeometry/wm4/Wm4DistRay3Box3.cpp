#include "wm4/Wm4DistRay3Box3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
DistRay3Box3<Real>::DistRay3Box3(const Ray3<Real>& rkRay, const Box3<Real>& rkBox) : m_kRay(rkRay), m_kBox(rkBox)
{
}

template <class Real>
Real DistRay3Box3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

// The same two steps as Wild Magic's ray-box query, run here because its class
// does not report the ray parameter: the squared distance of the supporting line
// is convex along the line, so when the line's closest parameter is negative the
// ray's closest point is its origin.
template <class Real>
Real DistRay3Box3<Real>::GetSquared()
{
    const Wm5::Line3<Real> kLine(Wm5Bridge::ToWm5(m_kRay.Origin), Wm5Bridge::ToWm5(m_kRay.Direction));
    const Wm5::Box3<Real> kBox = Wm5Bridge::ToWm5(m_kBox);
    Wm5::DistLine3Box3<Real> kLineQuery(kLine, kBox);
    const Real fLineSqrDistance = kLineQuery.GetSquared();
    const Real fLineParameter = kLineQuery.GetLineParameter();
    if (fLineParameter >= Real(0)) {
        m_fRayParameter = fLineParameter;
        m_kClosestPoint0 = Wm5Bridge::FromWm5(kLineQuery.GetClosestPoint0());
        m_kClosestPoint1 = Wm5Bridge::FromWm5(kLineQuery.GetClosestPoint1());
        return fLineSqrDistance;
    }

    Wm5::DistPoint3Box3<Real> kPointQuery(kLine.Origin, kBox);
    const Real fSqrDistance = kPointQuery.GetSquared();
    m_fRayParameter = Real(0);
    m_kClosestPoint0 = m_kRay.Origin;
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kPointQuery.GetClosestPoint1());
    return fSqrDistance;
}

template class DistRay3Box3<float>;
template class DistRay3Box3<double>;

}  // namespace Wm4
