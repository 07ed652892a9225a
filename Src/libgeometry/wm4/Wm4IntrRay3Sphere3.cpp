#include "wm4/Wm4IntrRay3Sphere3.h"

#include "Wm5IntrRay3Sphere3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
IntrRay3Sphere3<Real>::IntrRay3Sphere3(const Ray3<Real>& rkRay, const Sphere3<Real>& rkSphere)
    : m_kRay(rkRay), m_kSphere(rkSphere)
{
}

// Wild Magic 5's query keeps pointers to the objects it is given, so both
// live on this stack frame for as long as the query does.
template <class Real>
bool IntrRay3Sphere3<Real>::Test()
{
    const Wm5::Ray3<Real> kRay(Wm5Bridge::ToWm5(m_kRay.Origin), Wm5Bridge::ToWm5(m_kRay.Direction));
    const Wm5::Sphere3<Real> kSphere(Wm5Bridge::ToWm5(m_kSphere.Center), m_kSphere.Radius);
    Wm5::IntrRay3Sphere3<Real> kQuery(kRay, kSphere);
    return kQuery.Test();
}

template <class Real>
bool IntrRay3Sphere3<Real>::Find()
{
    const Wm5::Ray3<Real> kRay(Wm5Bridge::ToWm5(m_kRay.Origin), Wm5Bridge::ToWm5(m_kRay.Direction));
    const Wm5::Sphere3<Real> kSphere(Wm5Bridge::ToWm5(m_kSphere.Center), m_kSphere.Radius);
    Wm5::IntrRay3Sphere3<Real> kQuery(kRay, kSphere);
    const bool bFound = kQuery.Find();
    // Only the points that belong to the set are read: Wild Magic leaves the others unset.
    m_iQuantity = bFound ? kQuery.GetQuantity() : 0;
    for (int i = 0; i < 2; ++i) {
        const bool bSet = i < m_iQuantity;
        m_akPoint[i] = bSet ? Wm5Bridge::FromWm5(kQuery.GetPoint(i)) : Vector3<Real>::ZERO;
        m_afRayParameter[i] = bSet ? kQuery.GetRayParameter(i) : Real(0);
    }
    return bFound;
}

template class IntrRay3Sphere3<float>;
template class IntrRay3Sphere3<double>;

}  // namespace Wm4
