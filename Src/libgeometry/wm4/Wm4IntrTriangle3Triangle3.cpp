#include "wm4/Wm4IntrTriangle3Triangle3.h"

#include "Wm5IntrTriangle3Triangle3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
IntrTriangle3Triangle3<Real>::IntrTriangle3Triangle3(const Triangle3<Real>& rkTriangle0,
                                                     const Triangle3<Real>& rkTriangle1)
    : m_kTriangle0(rkTriangle0), m_kTriangle1(rkTriangle1)
{
}

// Wild Magic 5's query keeps references to the triangles it is given, so both
// live on this stack frame for as long as the query does.
template <class Real>
bool IntrTriangle3Triangle3<Real>::Test()
{
    const Wm5::Triangle3<Real> kT0 = Wm5Bridge::ToWm5(m_kTriangle0);
    const Wm5::Triangle3<Real> kT1 = Wm5Bridge::ToWm5(m_kTriangle1);
    Wm5::IntrTriangle3Triangle3<Real> kQuery(kT0, kT1);
    kQuery.mReportCoplanarIntersections = ReportCoplanarIntersections;
    return kQuery.Test();
}

template <class Real>
bool IntrTriangle3Triangle3<Real>::Find()
{
    const Wm5::Triangle3<Real> kT0 = Wm5Bridge::ToWm5(m_kTriangle0);
    const Wm5::Triangle3<Real> kT1 = Wm5Bridge::ToWm5(m_kTriangle1);
    Wm5::IntrTriangle3Triangle3<Real> kQuery(kT0, kT1);
    kQuery.mReportCoplanarIntersections = ReportCoplanarIntersections;
    const bool bFound = kQuery.Find();
    m_iQuantity = 0;
    m_bCoplanar = bFound && kQuery.GetIntersectionType() == Wm5::Intersector<Real, Wm5::Vector3<Real>>::IT_PLANE;
    if (bFound) {
        const int nQuantity = kQuery.GetQuantity();
        m_iQuantity = nQuantity < 0 ? 0 : (nQuantity > 6 ? 6 : nQuantity);
    }
    for (int i = 0; i < 6; ++i) {
        m_akPoint[i] = i < m_iQuantity ? Wm5Bridge::FromWm5(kQuery.GetPoint(i)) : Vector3<Real>::ZERO;
    }
    return bFound;
}

template class IntrTriangle3Triangle3<float>;
template class IntrTriangle3Triangle3<double>;

}  // namespace Wm4
