#include "wm4/Wm4IntrRay2Ray2.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

namespace {

// Wild Magic 5 numbers its intersection kinds as we do; map them by name all
// the same so that a change on either side cannot pass silently.
template <class Real>
int FromWm5Type(int iWm5Type)
{
    typedef Wm5::Intersector<Real, Wm5::Vector2<Real>> Wm5Intersector;
    switch (iWm5Type) {
        case Wm5Intersector::IT_POINT:
            return IntrRay2Ray2<Real>::IT_POINT;
        case Wm5Intersector::IT_SEGMENT:
            return IntrRay2Ray2<Real>::IT_SEGMENT;
        case Wm5Intersector::IT_RAY:
            return IntrRay2Ray2<Real>::IT_RAY;
        default:
            return IntrRay2Ray2<Real>::IT_EMPTY;
    }
}

}  // namespace

template <class Real>
IntrRay2Ray2<Real>::IntrRay2Ray2(const Ray2<Real>& rkRay0, const Ray2<Real>& rkRay1) : m_kRay0(rkRay0), m_kRay1(rkRay1)
{
}

// Wild Magic 5's parallel threshold defaults to its own ZERO_TOLERANCE, which
// for doubles is 1e-8; ours is 1e-12, so it is set explicitly.
template <class Real>
bool IntrRay2Ray2<Real>::Test()
{
    const Wm5::Ray2<Real> kRay0 = Wm5Bridge::ToWm5(m_kRay0);
    const Wm5::Ray2<Real> kRay1 = Wm5Bridge::ToWm5(m_kRay1);
    Wm5::IntrRay2Ray2<Real> kQuery(kRay0, kRay1);
    kQuery.SetDotThreshold(Math<Real>::ZERO_TOLERANCE);
    kQuery.Test();
    m_iIntersectionType = FromWm5Type<Real>(kQuery.GetIntersectionType());
    m_iQuantity = m_iIntersectionType == IT_EMPTY ? 0 : kQuery.GetQuantity();
    return m_iIntersectionType != IT_EMPTY;
}

template <class Real>
bool IntrRay2Ray2<Real>::Find()
{
    const Wm5::Ray2<Real> kRay0 = Wm5Bridge::ToWm5(m_kRay0);
    const Wm5::Ray2<Real> kRay1 = Wm5Bridge::ToWm5(m_kRay1);
    Wm5::IntrRay2Ray2<Real> kQuery(kRay0, kRay1);
    kQuery.SetDotThreshold(Math<Real>::ZERO_TOLERANCE);
    kQuery.Find();
    m_iIntersectionType = FromWm5Type<Real>(kQuery.GetIntersectionType());
    m_iQuantity = m_iIntersectionType == IT_EMPTY ? 0 : kQuery.GetQuantity();
    m_akPoint[0] = m_akPoint[1] = Vector2<Real>::ZERO;
    // Only the points that belong to the set are read: Wild Magic leaves the others unset.
    const int iPoints = m_iIntersectionType == IT_SEGMENT ? 2 : (m_iIntersectionType == IT_EMPTY ? 0 : 1);
    for (int i = 0; i < iPoints; ++i) {
        m_akPoint[i] = Wm5Bridge::FromWm5(kQuery.GetPoint(i));
    }
    return m_iIntersectionType != IT_EMPTY;
}

template class IntrRay2Ray2<float>;
template class IntrRay2Ray2<double>;

}  // namespace Wm4
