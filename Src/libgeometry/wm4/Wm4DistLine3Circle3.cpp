#include "wm4/Wm4DistLine3Circle3.h"

#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

namespace {

// Squared distance from the circle point at angle t to the line, with its
// first and second derivatives in t.
template <class Real>
void LineDistanceTerms(const Line3<Real>& line, const Circle3<Real>& circle, Real t, Real& g, Real& g1, Real& g2)
{
    const Real c = std::cos(t), s = std::sin(t);
    const Vector3<Real> P = circle.Center + (circle.U * c + circle.V * s) * circle.Radius;
    const Vector3<Real> P1 = (circle.V * c - circle.U * s) * circle.Radius;
    const Vector3<Real> P2 = circle.Center - P;
    const Vector3<Real> w = P - line.Origin;
    const Real wd = w.Dot(line.Direction), p1d = P1.Dot(line.Direction), p2d = P2.Dot(line.Direction);
    g = w.SquaredLength() - wd * wd;
    g1 = Real(2) * (w.Dot(P1) - wd * p1d);
    g2 = Real(2) * (P1.SquaredLength() + w.Dot(P2) - p1d * p1d - wd * p2d);
}

}  // namespace

template <class Real>
DistLine3Circle3<Real>::DistLine3Circle3(const Line3<Real>& rkLine, const Circle3<Real>& rkCircle)
    : m_kLine(rkLine), m_kCircle(rkCircle)
{
}

template <class Real>
Real DistLine3Circle3<Real>::Get()
{
    return std::sqrt(GetSquared());
}

template <class Real>
Real DistLine3Circle3<Real>::GetSquared()
{
    const Wm5::Line3<Real> kLine(Wm5Bridge::ToWm5(m_kLine.Origin), Wm5Bridge::ToWm5(m_kLine.Direction));
    const Wm5::Circle3<Real> kCircle = Wm5Bridge::ToWm5(m_kCircle);
    Wm5::DistLine3Circle3<Real> kQuery(kLine, kCircle);
    Real fSqrDistance = kQuery.GetSquared();
    m_kClosestPoint0 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint0());
    m_kClosestPoint1 = Wm5Bridge::FromWm5(kQuery.GetClosestPoint1());

    // Wild Magic's answer lies in the right basin but may be off by about
    // 1e-6 of the circle's size; Newton steps on the circle angle, each kept
    // only when it brings the circle closer to the line, polish it.
    const Vector3<Real> vOffset = m_kClosestPoint1 - m_kCircle.Center;
    Real t = std::atan2(vOffset.Dot(m_kCircle.V), vOffset.Dot(m_kCircle.U));
    Real g = Real(0), g1 = Real(0), g2 = Real(0);
    LineDistanceTerms(m_kLine, m_kCircle, t, g, g1, g2);
    for (int nStep = 0; nStep < 8 && g2 > Real(0); ++nStep) {
        const Real tNext = t - g1 / g2;
        Real gNext = Real(0), g1Next = Real(0), g2Next = Real(0);
        LineDistanceTerms(m_kLine, m_kCircle, tNext, gNext, g1Next, g2Next);
        if (!(gNext < g)) {
            break;
        }
        t = tNext;
        g = gNext;
        g1 = g1Next;
        g2 = g2Next;
    }
    const Vector3<Real> P =
        m_kCircle.Center + (m_kCircle.U * std::cos(t) + m_kCircle.V * std::sin(t)) * m_kCircle.Radius;
    const Vector3<Real> vOnLine = m_kLine.Origin + m_kLine.Direction * (P - m_kLine.Origin).Dot(m_kLine.Direction);
    const Real fPolished = (P - vOnLine).SquaredLength();
    if (fPolished < fSqrDistance) {
        m_kClosestPoint0 = vOnLine;
        m_kClosestPoint1 = P;
        fSqrDistance = fPolished;
    }
    return fSqrDistance;
}

template class DistLine3Circle3<float>;
template class DistLine3Circle3<double>;

}  // namespace Wm4
